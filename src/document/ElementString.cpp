#include <velcore/ElementString.h>

ElementString::~ElementString() {}
