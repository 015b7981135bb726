// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/C_ExecutionEnvironment.h>
#include <velcore/TIVector.h>
#include <velcore/VELX_TAGTYPE.h>
#include <velcore/VelCoreExport.h>

#include <string>

class Element;
class C_GlobalContext;
class C_SessionContext;
class C_PermanentSessionContext;
class C_CellContext;
class C_NavigationHistory;
class C_JumpToHandler;

/// The base of every tag of the interpreter's tag trees. The vector is the
/// tag's list of sons, in load order; the tag owns them. A tag keeps its own
/// copy of the execution environment and a link to the nearest cell above it.
///
/// The return code is a set of bits: a tag ORs its sons' codes into its own.
/// The library sets bit 1 (Load without an element or a factory) and bit 0x80
/// (the factory gave no tag); the host's tags may set others.
///
/// Tags take no lock: a tree is loaded, prepared and run by one thread.
///
/// The host builds the root, loads it from the root element, prepares it
/// with PreProcess(ok) where ok starts true, and, if ok is still true,
/// processes it; the return codes tell the outcome.
/// \ingroup document
class VELCORE_API C_Tag : public TIVector<C_Tag>
{
public:
    /// The host's factory: a new tag of the class the son element names,
    /// made over the six references of the loading tag's environment, or
    /// null when it cannot make one. The loading tag owns the tag returned.
    typedef C_Tag* (*TagFactory)(const Element* element, C_GlobalContext& globalContext,
                                 C_SessionContext& sessionContext, C_PermanentSessionContext& permanentSessionContext,
                                 C_CellContext& cellContext, C_NavigationHistory& navigationHistory,
                                 C_JumpToHandler& jumpToHandler);

    /// A tag named name, of type 0, return code 0, no sons and no cell
    /// parent, with its own copy of env.
    C_Tag(const C_ExecutionEnvironment& env, const std::string& name);
    /// Copies every field; the sons are shared with other (TIVector's copy
    /// group): each son is deleted once, by the last of the two to go.
    C_Tag(const C_Tag& other);
    C_Tag& operator=(const C_Tag&) = delete;
    /// Deletes every son that no copy still holds first, then the rest.
    virtual ~C_Tag();

    /// Loads the sons of element, in the element tree's order: for each son
    /// the factory makes a tag, which loads its own sons and is appended.
    /// Returns the return code. Without an element or a factory, ORs in 1 and
    /// returns 1. When the factory gives no tag, ORs in 0x80, logs
    /// "Tag <markup> load failed: Out of memory or class not found !" to the
    /// default debug stream and the alert log, and stops: the tags already
    /// made stay.
    virtual int Load(const Element* element, TagFactory factory);
    /// Processes, in order, the sons there were at the start whose type is 0
    /// or 1, ORing each son's return code into this one's. father is unused.
    virtual void Process(C_Tag* father);

    /// Depth-first: gives every son its cell parent (this tag if it is a
    /// cell, else this tag's own cell parent) and prepares it; then, if ok is
    /// still true, sets ok to EnableProcess(). Cell parents are set in the
    /// whole tree even after a refusal.
    void PreProcess(bool& ok);
    /// Does nothing.
    void PostProcess();

    /// Son lookups; indexes are 1-based, names compare exactly.
    /// From the last son towards the first: the first with that name.
    C_Tag* GetPSon(const std::string& name);
    /// From the last son towards the first: the k-th with that name (k of 1
    /// or less: the first found); null if there are fewer.
    C_Tag* GetPSonX(const std::string& name, int k);
    /// The i-th son; null when i is 0 or out of range.
    C_Tag* GetPSonX(unsigned int i);
    /// The i-th son if its name is name; null otherwise.
    C_Tag* GetPSon(const std::string& name, unsigned int i);

    /// Renames the tag; the son lookups compare this name.
    void SetTagName(const std::string& name);
    /// The tag's name.
    const std::string& GetTagName() const;
    /// Replaces the tag's type (see ::VELX_TAGTYPE).
    void SetTagType(VELX_TAGTYPE type);
    /// The tag's type; 0 for a new tag, 3 for a cell.
    VELX_TAGTYPE GetTagType() const;
    /// Replaces the whole return code.
    void SetRetCode(int code);
    /// The return code: this tag's bits ORed with its sons'.
    int GetRetCode() const;
    /// The tag's own copy of the execution environment.
    const C_ExecutionEnvironment& GetExecEnv() const;
    /// The tag's own copy of the execution environment, whose contexts the
    /// tag may change.
    C_ExecutionEnvironment& GetExecEnv();
    /// The nearest cell above this tag once PreProcess has run; not owned.
    C_Tag* GetCellParent() const;

    /// Identity: true only for this very object.
    bool operator==(const C_Tag& other) const;

protected:
    /// Whether this tag may be processed. The base allows it.
    virtual bool EnableProcess();

private:
    void SetCellParent(C_Tag* cellParent);

    std::string m_sTagName;
    VELX_TAGTYPE m_eTagType;
    int m_iRetCode;
    C_ExecutionEnvironment m_oExecEnv;
    C_Tag* m_pCellParent;
};
