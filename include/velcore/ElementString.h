// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VELX_STATUS.h>
#include <velcore/VelCoreExport.h>

#include <string>

/// A piece of document text that answers named values as text, integer or
/// floating-point number. Retrievals never throw: they report through their
/// status, and leave the out-parameter alone unless the status is
/// VELX_STATUS_OK (where an operation says otherwise, its comment tells).
/// \ingroup document
class VELCORE_API ElementString
{
    friend class SgmlElement;
    friend class XMLElement;

public:
    /// Holds nothing.
    ElementString() {}
    /// Copies nothing.
    ElementString(const ElementString&) {}
    /// Copies nothing.
    ElementString& operator=(const ElementString&) { return *this; }

    /// The value named name, as an int.
    virtual VELX_STATUS RetrInt(const char* name, int& value) const = 0;
    /// The value named name, as a double.
    virtual VELX_STATUS RetrFloat(const char* name, double& value) const = 0;
    /// The value named name, as text; an empty name gives the whole text.
    virtual VELX_STATUS RetrString(const char* name, std::string& value) const = 0;
    /// The whole text.
    virtual VELX_STATUS RetrBString(std::string& value) const = 0;

private:
    /// The whole text as a C string; whether the caller releases it is the
    /// concrete class's contract. Null when it cannot be produced.
    virtual char* GetString() const = 0;

public:
    virtual ~ElementString();
};
