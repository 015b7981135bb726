#include <VelCtxt/C_VarModel.h>

C_VarModel::~C_VarModel() = default;
