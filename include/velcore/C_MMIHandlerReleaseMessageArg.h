// SPDX-License-Identifier: BSL-1.0
#pragma once
#include <velcore/VelCoreExport.h>

#include <VelCtxt/C_ViewData.h>

#include <Poco/EventArgs.h>

/// Closes the wait pop-up of a view, carried by
/// C_MMIHandler::s_ReleaseWaitToMMI. Raised from a pool thread while the
/// interpreter thread may still be inside the wait message's delegate, or
/// before that pop-up has even opened: the display layer then closes the
/// wait pop-up of this view as soon as it opens, or does not open it.
/// \ingroup mmi
class VELCORE_API C_MMIHandlerReleaseMessageArg : public Poco::EventArgs
{
public:
    /// The release of the wait pop-up of view.
    explicit C_MMIHandlerReleaseMessageArg(const C_ViewData& view);
    /// Copies the view.
    C_MMIHandlerReleaseMessageArg(const C_MMIHandlerReleaseMessageArg& other);
    /// Copies the view.
    C_MMIHandlerReleaseMessageArg& operator=(const C_MMIHandlerReleaseMessageArg& other);
    virtual ~C_MMIHandlerReleaseMessageArg();

    /// The view whose wait pop-up closes: the view of the wait message.
    const C_ViewData& getView() const;

private:
    C_ViewData m_oView;
};
