// SPDX-License-Identifier: BSL-1.0
#include <MenuService/C_Item.h>

namespace MenuService {

// Holds plain values with memberwise copying, so a copied record shares nothing with its source
// and either may be deleted first.
C_Item::C_Item() : m_iItemKind(KIND_NONE), m_iPosition(-1), m_bEnabled(true), m_bVisible(true), m_uiUserData(0) {}

C_Item::C_Item(const C_Item& other) = default;

C_Item& C_Item::operator=(const C_Item& other) = default;

C_Item::~C_Item() = default;

} // namespace MenuService
