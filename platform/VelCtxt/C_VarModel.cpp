// SPDX-License-Identifier: BSL-1.0
#include <VelCtxt/C_VarModel.h>

C_VarModel::~C_VarModel() = default;
