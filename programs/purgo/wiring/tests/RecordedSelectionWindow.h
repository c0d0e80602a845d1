#pragma once

// The main window as the automatic selection reaches it, as a record of what it was asked.

#include "engine/main-window-core/AutoSelectByDmgInterfaceInteractor.h"
#include "engine/kb/domains/DomainIdentifier.h"

#include <QtCore/QStringList>

namespace purgo::test {

class RecordedSelectionWindow final : public AutoSelectByDmgMainWindowSide
{
public:
    bool hasMainWindowCtrl() const override { return true; }
    void showScreen(ScreenState screen, bool) override { log.append(QStringLiteral("show %1").arg(screen)); }
    void selectAndShowAtTopApp(const AppsContainerPtr &item) override
    {
        log.append(QStringLiteral("select ") + item->domainIdentifier()->uniqueIdentifier());
    }
    void inAppDepExtensionsVCShowAndSelectItem(const ExtItemProtocolPtr &) override { log.append(QStringLiteral("select extension")); }

    QStringList log;
};

} // namespace purgo::test
