// A library for the loader tests: two exported entry points.
extern "C" __attribute__((visibility("default"))) int velcore_fixture_answer()
{
    return 42;
}

extern "C" __attribute__((visibility("default"))) int velcore_fixture_add(int a, int b)
{
    return a + b;
}
