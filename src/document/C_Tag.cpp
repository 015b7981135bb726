// SPDX-License-Identifier: BSL-1.0
#include <velcore/C_Tag.h>
#include <velcore/Element.h>

#include <DebugStream/DebugStream.h>
#include <VelTraceMngr/C_Trace_Alert.h>

#include <memory>

// Builds a tree of tags from a tree of elements and walks it. Load has the factory make one tag
// for each son element and descends into it; PreProcess hands the enclosing cell down and gathers
// consent; Process runs the sons in order. Error bits are OR-ed from son to father, so the root's
// return code sums up the failures below it.
C_Tag::C_Tag(const C_ExecutionEnvironment& env, const std::string& name)
    : m_sTagName(name), m_eTagType(VELX_TAGTYPE_DEFAULT), m_iRetCode(0), m_oExecEnv(env), m_pCellParent(nullptr)
{
}

C_Tag::C_Tag(const C_Tag& other)
    : TIVector<C_Tag>(other),
      m_sTagName(other.m_sTagName),
      m_eTagType(other.m_eTagType),
      m_iRetCode(other.m_iRetCode),
      m_oExecEnv(other.m_oExecEnv),
      m_pCellParent(other.m_pCellParent)
{
}

C_Tag::~C_Tag()
{
    // The sons go first, before the tag's own fields; those a copy still
    // shares stay with it.
    ReleaseAll();
}

// Depth first: a son is loaded with its whole subtree before it joins this tag. A null tag from
// the factory sets 0x80 and ends the loop here, while the caller one level up merges that bit and
// goes on with its next son.
int C_Tag::Load(const Element* element, TagFactory factory)
{
    if (!element || !factory)
    {
        m_iRetCode |= 1;
        return 1;
    }
    for (const Element* son = element->m_pSon; son; son = son->m_pBrother)
    {
        std::unique_ptr<C_Tag> tag(factory(son, m_oExecEnv.GetGlobalContext(), m_oExecEnv.GetSessionContext(),
                                           m_oExecEnv.GetPermanentSessionContext(), m_oExecEnv.GetCellContext(),
                                           m_oExecEnv.GetNavigationHistory(), m_oExecEnv.GetJumpToHundler()));
        if (!tag)
        {
            m_iRetCode |= 0x80;
            std::string name;
            if (son->m_pMarkup)
                son->m_pMarkup->RetrBString(name);
            const std::string text = "Tag " + name + " load failed: Out of memory or class not found !";
            DebugStream::acqFlux(nullptr) << text << dbgstrm_endl;
            C_Trace_Alert::log(text);
            return m_iRetCode;
        }
        m_iRetCode |= tag->Load(son, factory);
        // Released only after the push, so that the tag is still freed if push_back throws.
        push_back(tag.get());
        tag.release();
    }
    return m_iRetCode;
}

void C_Tag::Process(C_Tag* /*father*/)
{
    const std::size_t count = size();
    // The count is taken beforehand, so sons appended during the walk are not run; the second test
    // covers a list that shrinks meanwhile.
    for (std::size_t i = 0; i < count && i < size(); ++i)
    {
        C_Tag* son = (*this)[i];
        if (!son)
            continue;
        const VELX_TAGTYPE type = son->GetTagType();
        if (type != VELX_TAGTYPE_DEFAULT && type != VELX_TAGTYPE_PROCESSED)
            continue;
        son->Process(this);
        m_iRetCode |= son->GetRetCode();
    }
}

bool C_Tag::EnableProcess()
{
    return true;
}

void C_Tag::PreProcess(bool& ok)
{
    // A cell is the cell parent of its sons; other tags pass on the one they were given. It must
    // be set before the son's own PreProcess, which reads it.
    C_Tag* cellParent = m_eTagType == VELX_TAGTYPE_CELL ? this : m_pCellParent;
    for (C_Tag* son : *this)
    {
        if (!son)
            continue;
        son->SetCellParent(cellParent);
        son->PreProcess(ok);
    }
    // Asked after the sons. Once ok is false it stays so and EnableProcess is skipped, yet the
    // walk still reaches the remaining sons.
    if (ok)
        ok = EnableProcess();
}

void C_Tag::PostProcess() {}

C_Tag* C_Tag::GetPSon(const std::string& name)
{
    return GetPSonX(name, 1);
}

// Counts matches from the end: with sons a, b, a, k = 1 gives the last a and k = 2 the first. Null
// when there are fewer than k.
C_Tag* C_Tag::GetPSonX(const std::string& name, int k)
{
    int found = 0;
    for (auto it = rbegin(); it != rend(); ++it)
        if (*it && (*it)->m_sTagName == name && ++found >= k)
            return *it;
    return nullptr;
}

// Counts from 1 at the front; 0 is refused, as i - 1 would wrap.
C_Tag* C_Tag::GetPSonX(unsigned int i)
{
    if (i == 0 || i > size())
        return nullptr;
    return (*this)[i - 1];
}

// The position is among all sons, not those of that name: with sons a, b, only ("b", 2) finds b.
C_Tag* C_Tag::GetPSon(const std::string& name, unsigned int i)
{
    C_Tag* son = GetPSonX(i);
    return son && son->m_sTagName == name ? son : nullptr;
}

void C_Tag::SetTagName(const std::string& name)
{
    m_sTagName = name;
}

const std::string& C_Tag::GetTagName() const
{
    return m_sTagName;
}

void C_Tag::SetTagType(VELX_TAGTYPE type)
{
    m_eTagType = type;
}

VELX_TAGTYPE C_Tag::GetTagType() const
{
    return m_eTagType;
}

void C_Tag::SetRetCode(int code)
{
    m_iRetCode = code;
}

int C_Tag::GetRetCode() const
{
    return m_iRetCode;
}

const C_ExecutionEnvironment& C_Tag::GetExecEnv() const
{
    return m_oExecEnv;
}

C_ExecutionEnvironment& C_Tag::GetExecEnv()
{
    return m_oExecEnv;
}

C_Tag* C_Tag::GetCellParent() const
{
    return m_pCellParent;
}

void C_Tag::SetCellParent(C_Tag* cellParent)
{
    m_pCellParent = cellParent;
}

bool C_Tag::operator==(const C_Tag& other) const
{
    return this == &other;
}
