// SPDX-License-Identifier: BSL-1.0
#include <velcore/Element.h>

#include "document/ElementSharing.h"

Element::Element() : m_pMarkup(nullptr), m_pAttribut(nullptr), m_pContent(nullptr), m_pBrother(nullptr), m_pSon(nullptr)
{
}

Element::Element(const Element& other)
    : m_pMarkup(other.m_pMarkup),
      m_pAttribut(other.m_pAttribut),
      m_pContent(other.m_pContent),
      m_pBrother(other.m_pBrother),
      m_pSon(other.m_pSon)
{
    velcore::JoinCopyGroup(other, *this);
}

Element& Element::operator=(const Element& other)
{
    velcore::AssignParts(*this, other);
    return *this;
}

Element::~Element()
{
    // The concrete classes have left the copy group already; an element of
    // another class leaves it here.
    if (velcore::AnyCopyGroup())
        velcore::LeaveCopyGroup(*this);
}
