// SPDX-License-Identifier: BSL-1.0
#include <MenuService/C_MenuService.h>

namespace MenuService {

// Answers type queries for the interface by exact comparison with C_MenuService; castedInstance
// relies on isA before it casts.
C_MenuService::C_MenuService() = default;

C_MenuService::~C_MenuService() = default;

const std::type_info& C_MenuService::type() const
{
    return typeid(C_MenuService);
}

bool C_MenuService::isA(const std::type_info& otherType) const
{
    return otherType == typeid(C_MenuService);
}

} // namespace MenuService
