// What a removal takes out of other programs' documents, and how a restore puts it back: on
// generated documents (any nesting of objects and arrays) whatever a cleaner takes out goes back
// where it was, beside whatever changed meanwhile; on disk, a record is put back by the restore of
// one of its files and only then, and says so when its document cannot take it back.
#include "engine/removal-engine/SharedDocumentEdits.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

/// A document of objects and arrays a few levels deep; array elements are told apart by value,
/// as the entries of the documents the cleaners edit are (an add-on, an identifier).
QVariantMap generated(QRandomGenerator &random, int depth, int &serial)
{
    QVariantMap object;
    const int members = 1 + int(random.bounded(5));
    for (int i = 0; i < members; ++i) {
        const QString key = QStringLiteral("k%1").arg(serial++);
        const quint32 kind = depth > 2 ? 0 : random.bounded(3);
        if (kind == 0) {
            object.insert(key, random.bounded(2) ? QVariant(QStringLiteral("v%1").arg(serial++)) : QVariant(qint64(serial++)));
        } else if (kind == 1) {
            object.insert(key, generated(random, depth + 1, serial));
        } else {
            QVariantList list;
            const int elements = int(random.bounded(5));
            for (int e = 0; e < elements; ++e)
                list.append(random.bounded(2) ? QVariant(QStringLiteral("id%1").arg(serial++))
                                              : QVariant(QVariantMap{{QStringLiteral("id"), serial++}, {QStringLiteral("on"), true}}));
            object.insert(key, list);
        }
    }
    return object;
}

/// Takes random members and elements out, anywhere, as a cleaner forgets an item.
void takeOut(QVariantMap &object, QRandomGenerator &random)
{
    for (const QString &key : object.keys()) {
        if (random.bounded(4) == 0) {
            object.remove(key);
            continue;
        }
        QVariant value = object.value(key);
        if (value.typeId() == QMetaType::QVariantMap) {
            QVariantMap inner = value.toMap();
            takeOut(inner, random);
            object.insert(key, inner);
        } else if (value.typeId() == QMetaType::QVariantList) {
            QVariantList list = value.toList();
            for (qsizetype i = list.size() - 1; i >= 0; --i)
                if (random.bounded(3) == 0)
                    list.removeAt(i);
            object.insert(key, list);
        }
    }
}

/// What another program adds meanwhile: a member at the top, and an element at the end of the
/// top's array under `list` (when there is one).
void addMeanwhile(QVariantMap &object, const QString &list)
{
    object.insert(QStringLiteral("added"), QStringLiteral("later"));
    if (object.value(list).typeId() == QMetaType::QVariantList)
        object.insert(list, object.value(list).toList() + QVariantList{QStringLiteral("late element")});
}

TEST(SharedDocumentEditsTest, WhatACleanerTookOutGoesBackWhereItWasBesideLaterChanges)
{
    for (quint32 seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        int serial = 0;
        const QVariantMap before = generated(random, 0, serial);
        QVariantMap after = before;
        takeOut(after, random);
        const QList<SharedDocumentEdits::Taken> taken = SharedDocumentEdits::takenOut(before, after);
        EXPECT_EQ(taken.isEmpty(), after == before);

        QVariantMap back = after;
        SharedDocumentEdits::putBackInto(back, taken);
        EXPECT_EQ(back, before) << "the document as it was";
        EXPECT_FALSE(SharedDocumentEdits::putBackInto(back, taken)) << "nothing goes back twice";

        const bool meanwhile = random.bounded(2);
        if (!meanwhile)
            continue;
        // An array still there, whose elements the cleaner may have thinned.
        QString list;
        for (auto it = after.cbegin(); it != after.cend() && list.isEmpty(); ++it)
            if (it->typeId() == QMetaType::QVariantList)
                list = it.key();
        QVariantMap changed = after;
        addMeanwhile(changed, list);
        QVariantMap expected = before;
        addMeanwhile(expected, list);
        SharedDocumentEdits::putBackInto(changed, taken);
        EXPECT_EQ(changed, expected) << "what changed meanwhile stays";
    }
}

class SharedDocumentEditsOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::SystemRoot::set(m_dir.path(), home());
        SharedDocumentEdits::setFolder([this] { return std::optional<QString>(records()); });
    }
    void TearDown() override
    {
        SharedDocumentEdits::setFolder({});
        platform::SystemRoot::reset();
    }
    QString home() const { return m_dir.filePath(QStringLiteral("Users/ann")); }
    QString records() const { return home() + QStringLiteral("/Library/Application Support/Purgo/Removed/DocumentEdits"); }
    QStringList recordFiles() const { return QDir(records()).entryList(QDir::Files); }

    QTemporaryDir m_dir;
};

TEST_F(SharedDocumentEditsOnDisk, TheRestoreOfAnOwnerPutsItsEntriesBackAndSaysWhenItCannot)
{
    const QString profile = home() + QStringLiteral("/Library/Application Support/Firefox/Profiles/a.default");
    const QString database = profile + QStringLiteral("/extensions.json");
    const QString extensions = home() + QStringLiteral("/Library/Safari/Extensions/Extensions.plist");
    const QString xpi = profile + QStringLiteral("/extensions/owl@example.org.xpi");
    const QVariantMap owl{{QStringLiteral("id"), QStringLiteral("owl@example.org")}, {QStringLiteral("location"), QStringLiteral("app-profile")},
                          {QStringLiteral("installDate"), qint64(1699999999000)}, {QStringLiteral("softDisabled"), QVariant::fromValue(nullptr)}};
    const QVariantMap other{{QStringLiteral("id"), QStringLiteral("other@example.org")}};
    const QVariantMap dbBefore{{QStringLiteral("schemaVersion"), 35}, {QStringLiteral("addons"), QVariantList{other, owl}}};
    const QVariantMap dbAfter{{QStringLiteral("schemaVersion"), 35}, {QStringLiteral("addons"), QVariantList{other}}};
    const QVariantMap plistBefore{{QStringLiteral("Installed Extensions"),
                                   QVariantList{QVariantMap{{QStringLiteral("Bundle Identifier"), QStringLiteral("com.example.owl")},
                                                            {QStringLiteral("Archive File Name"), QStringLiteral("Owl.safariextz")}}}}};
    const QVariantMap plistAfter{{QStringLiteral("Installed Extensions"), QVariantList()}};
    writeFile(database, QJsonDocument(QJsonObject::fromVariantMap(dbAfter)).toJson());
    ASSERT_TRUE(platform::PropertyList::writeFile(extensions, plistAfter, platform::PropertyList::Format::Binary).ok());

    // Without owners nothing is kept: no restore could ever bring it back.
    SharedDocumentEdits::record(database, SharedDocumentEdits::Format::json, dbBefore, dbAfter);
    EXPECT_TRUE(recordFiles().isEmpty());
    {
        const SharedDocumentEdits::Owners owners({xpi});
        SharedDocumentEdits::record(database, SharedDocumentEdits::Format::json, dbBefore, dbAfter);
    }
    {
        const SharedDocumentEdits::Owners owners({home() + QStringLiteral("/Library/Safari/Extensions/Owl.safariextz")});
        SharedDocumentEdits::record(extensions, SharedDocumentEdits::Format::propertyList, plistBefore, plistAfter);
    }
    ASSERT_EQ(recordFiles().size(), 2);

    // Another file's restore changes nothing.
    SharedDocumentEdits::Result result = SharedDocumentEdits::putBack({home() + QStringLiteral("/Library/Caches/x")});
    EXPECT_TRUE(result.documents.isEmpty() && result.failed.isEmpty());
    EXPECT_EQ(recordFiles().size(), 2);

    // The add-on's folder restored: its entry is back in the database, the null and the large
    // number as they were; the record goes.
    result = SharedDocumentEdits::putBack({profile + QStringLiteral("/extensions")});
    EXPECT_EQ(result.documents, QStringList{database});
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(readFile(database)).object(), QJsonObject::fromVariantMap(dbBefore));
    EXPECT_EQ(recordFiles().size(), 1);

    // A document that no longer reads takes nothing back: said, and the record stays for later.
    writeFile(extensions, "not a property list");
    const QString archive = home() + QStringLiteral("/Library/Safari/Extensions/Owl.safariextz");
    result = SharedDocumentEdits::putBack({archive});
    EXPECT_EQ(result.failed, QStringList{extensions});
    EXPECT_EQ(result.ownersNotPutBack, QSet<QString>{archive});
    EXPECT_EQ(recordFiles().size(), 1);
    ASSERT_TRUE(platform::PropertyList::writeFile(extensions, plistAfter, platform::PropertyList::Format::Binary).ok());
    result = SharedDocumentEdits::putBack({archive});
    EXPECT_EQ(result.documents, QStringList{extensions});
    platform::PropertyList::Format format = platform::PropertyList::Format::Xml;
    EXPECT_EQ(*platform::PropertyList::readFile(extensions, &format), QVariant(plistBefore));
    EXPECT_EQ(format, platform::PropertyList::Format::Binary) << "in the format it was written";
    EXPECT_TRUE(recordFiles().isEmpty());
}

TEST_F(SharedDocumentEditsOnDisk, ARecordReachesNoFileOutsideTheHomeOrThroughALink)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString outside = elsewhere.filePath(QStringLiteral("prefs.json"));
    writeFile(outside, "{}");
    const QString linked = home() + QStringLiteral("/Library/Linked");
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/Library")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), linked));
    const QString owner = home() + QStringLiteral("/Library/Extensions/x");
    for (const QString &document : {outside, linked + QStringLiteral("/prefs.json")}) {
        SCOPED_TRACE(document.toStdString());
        {
            const SharedDocumentEdits::Owners owners({owner});
            SharedDocumentEdits::record(document, SharedDocumentEdits::Format::json, {{QStringLiteral("k"), 1}}, {});
        }
        const SharedDocumentEdits::Result result = SharedDocumentEdits::putBack({owner});
        EXPECT_EQ(result.failed, QStringList{document});
        EXPECT_EQ(readFile(outside), QByteArray("{}"));
        for (const QString &name : recordFiles())
            QFile::remove(QDir(records()).filePath(name));
    }
}

} // namespace
} // namespace purgo::test
