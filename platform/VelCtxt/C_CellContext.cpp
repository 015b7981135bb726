#include <VelCtxt/C_CellContext.h>

C_CellContext::~C_CellContext() = default;
