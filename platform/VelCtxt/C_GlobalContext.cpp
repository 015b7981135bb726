#include <VelCtxt/C_GlobalContext.h>

C_GlobalContext::~C_GlobalContext() = default;
