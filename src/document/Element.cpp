#include <velcore/Element.h>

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
}

Element& Element::operator=(const Element& other)
{
    m_pMarkup = other.m_pMarkup;
    m_pAttribut = other.m_pAttribut;
    m_pContent = other.m_pContent;
    m_pBrother = other.m_pBrother;
    m_pSon = other.m_pSon;
    return *this;
}

Element::~Element() {}
