#pragma once

// The Open With window's tests: the document-type tests' root and home with the handler store,
// types whose first application is their default, a collector of our own, and helpers that find
// the shown system alert and save pictures.

#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "engine/default-apps/DefaultApplicationsCollector.h"
#include "engine/default-apps/DefaultApplicationsContainer.h"
#include "engine/default-apps/tests/DefaultAppsFixture.h"
#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "platform/Bundle.h"
#include "platform/LaunchServices.h"
#include "platform/SystemRoot.h"
#include "platform/UniformTypes.h"
#include "foundation/preferences/AlertPreferences.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace purgo::test {

class OpenWithFixture : public DefaultAppsFixture
{
protected:
    void SetUp() override
    {
        DefaultAppsFixture::SetUp();
        m_home = m_root + QStringLiteral("/Users/tester");
        QDir().mkpath(m_home);
        platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
        AlertPreferences::dontShowAlertForChangeDefaultApplication()->setValue(false);
        CategoryActiveItemManager::shared().setDefaultApplications(nullptr);
        AppAppearance::setCurrent(std::nullopt);
    }
    void TearDown() override
    {
        closeAlerts();
        AppAppearance::setCurrent(std::nullopt);
        CategoryActiveItemManager::shared().setDefaultApplications(nullptr);
        DefaultAppsFixture::TearDown();
    }

    /// A type whose default handler is the first item's application, holding the items.
    static DefaultApplicationsContainerPtr type(const QList<DefaultApplicationItemPtr> &items)
    {
        setHandler(items.first()->utiType(), items.first()->bundleID());
        return container(items);
    }

    /// `count` applications "App 01"… of one type with `extensions`, the first the default.
    static DefaultApplicationsContainerPtr typeWithApps(const QString &uti, int count, const QStringList &extensions,
                                                        const QString &description = QStringLiteral("Plain text"))
    {
        QList<DefaultApplicationItemPtr> items;
        for (int i = 1; i <= count; ++i) {
            const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            items.append(item(QStringLiteral("com.example.app%1.%2").arg(n, uti.section(QLatin1Char('.'), -1)),
                              QStringLiteral("App %1").arg(n), uti, extensions, description));
        }
        return type(items);
    }

    /// A collector filled with the types' items, one application entry per item.
    static std::shared_ptr<DefaultApplicationsCollector> collectorWith(const QList<DefaultApplicationsContainerPtr> &types)
    {
        QList<QList<DefaultApplicationItemPtr>> perApp;
        for (const auto &t : types) {
            setHandler(t->utiType(), t->defaultItem() ? t->defaultItem()->bundleID() : QString());
            for (const auto &each : t->apps())
                perApp.append({each});
        }
        auto collector = std::make_shared<DefaultApplicationsCollector>();
        collector->configureWithApps(perApp);
        return collector;
    }

    /// The system alert that shows now, waiting up to `ms` for one.
    static SystemAlert *shownAlert(int ms = 3000)
    {
        SystemAlert *found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *alert = qobject_cast<SystemAlert *>(widget); alert && alert->isVisible())
                    found = alert;
            }
            return found != nullptr;
        }, ms);
        return found;
    }
    static void closeAlerts()
    {
        for (int i = 0; i < 5; ++i) {
            SystemAlert *alert = shownAlert(0);
            if (!alert)
                return;
            alert->buttons().front()->click();
            processEvents(50);
        }
    }

    static QString artefact(const QString &name)
    {
        const QString folder = binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name + QStringLiteral(".png");
    }

    QString m_home;
};

} // namespace purgo::test
