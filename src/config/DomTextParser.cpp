#include "config/DomTextParser.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/XML/NamePool.h>

#include <algorithm>

namespace velcore {

namespace {

bool IsPrime(unsigned long n)
{
    if (n < 2)
        return false;
    for (unsigned long d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

} // namespace

unsigned long DomNamePoolSize(const std::string& text)
{
    // Each element name follows a '<' and each attribute name comes before
    // a '=', so their number bounds the distinct names; a quarter more keeps
    // the pool's probing short.
    const auto marks = static_cast<unsigned long>(std::count(text.begin(), text.end(), '<') +
                                                  std::count(text.begin(), text.end(), '='));
    unsigned long size = std::max<unsigned long>(509, marks + marks / 4 + 1);
    while (!IsPrime(size))
        ++size;
    return size;
}

Poco::XML::Document* ParseDomText(const std::string& text)
{
    Poco::AutoPtr<Poco::XML::NamePool> pool(new Poco::XML::NamePool(DomNamePoolSize(text)));
    Poco::XML::DOMParser parser(pool);
    return parser.parseString(text);
}

} // namespace velcore
