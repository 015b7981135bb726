#pragma once

// Levels of trace records. The library writes level 1 only.
enum E_TRACE_LEVEL
{
    E_TRACE_LEVEL_NONE = 0,
    E_TRACE_LEVEL_1 = 1,
    E_TRACE_LEVEL_2 = 2,
    E_TRACE_LEVEL_3 = 3
};
