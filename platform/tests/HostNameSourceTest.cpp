#include "platform/HostNameSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QSysInfo>

#include <gtest/gtest.h>

using namespace purgo::platform;

TEST(HostNameSourceTest, ReadsThePrettyHostNameOfMachineInfo)
{
    struct Case
    {
        QByteArray contents;
        QString pretty;
    };
    const Case cases[] = {
        {"PRETTY_HOSTNAME=\"John's Mac\"\nCHASSIS=laptop\n", QStringLiteral("John's Mac")},
        {"CHASSIS=desktop\nPRETTY_HOSTNAME='Ann \"Lee\"'\n", QStringLiteral("Ann \"Lee\"")},
        {"PRETTY_HOSTNAME=Studio\\ Box", QStringLiteral("Studio Box")},
        {"PRETTY_HOSTNAME=\"Caf\xc3\xa9\"", QStringLiteral("Caf\u00e9")},
        {"# PRETTY_HOSTNAME=commented\nICON_NAME=computer", QString()},
        {"PRETTY_HOSTNAME=", QString()},
        {"", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.contents.toStdString());
        EXPECT_EQ(HostNameSource::prettyHostNameFromMachineInfo(c.contents), c.pretty);
    }
}

TEST(HostNameSourceTest, SystemSourceAlwaysNamesTheHost)
{
    EXPECT_FALSE(HostNameSource::system()->localizedName().isEmpty() && !QSysInfo::machineHostName().isEmpty());
    EXPECT_EQ(FixedHostNameSource(QStringLiteral("Box")).localizedName(), QStringLiteral("Box"));
}
