// The preferences file, with the real file in a temporary XDG_CONFIG_HOME: byte-exact records of
// every type code, damaged and hostile files, round trips and saves that fail.
#include "framework/folders.h"
#include "shell/preferences.h"

#include "prefs_file.h"
#include "stderr_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using fw::Variant;

// Spells raw file bytes from ints: each value is cast to char, so 0xFF or 200 becomes the byte
// with that value, and the tests can write values above 127 directly.
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray b;
    for (int v : list) b.append(static_cast<char>(v));
    return b;
}

// One record: length byte, key, type code, value bytes.
QByteArray record(const QByteArray& key, int code, const QByteArray& value) {
    // The length byte is key.size() cast to char, so only keys of up to 255 bytes come out right.
    // The value is appended untouched, so callers include any length prefix a type needs, such as
    // the four size bytes of a string.
    QByteArray r;
    r.append(static_cast<char>(key.size()));
    r.append(key);
    r.append(static_cast<char>(code));
    r.append(value);
    return r;
}

// Each test points XDG_CONFIG_HOME at a "config" folder inside its own temporary directory, so the
// real load and save code touches a private file. SetUp only names the folder; writeFile or the
// code under test creates it. TearDown puts back the value read in SetUp.
class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("XDG_CONFIG_HOME");
        folder = dir.filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", saved); }

    QString path() const { return QDir(folder).filePath(QStringLiteral("Quorril prefs.")); }
    // Makes the folder first because SetUp does not. Truncate lets a loop reuse the path with
    // shorter content. A failed ASSERT here only leaves this helper, not the calling test.
    void writeFile(const QByteArray& content) {
        ASSERT_TRUE(fw::MakeFolder(folder));
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(content), content.size());
    }
    QByteArray readFile() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Every content loaded this way must make LoadPrefs return true, including empty and cut
    // files. A file that exists counts as loaded however little it yields.
    Preferences loadFrom(const QByteArray& content) {
        writeFile(content);
        Preferences p;
        EXPECT_TRUE(p.LoadPrefs());
        return p;
    }
    // Whatever is in the folder besides the preferences file (a temporary file left behind).
    QStringList strays() const {
        // Hidden entries are included because a save's leftover temporary files begin with a dot.
        // An empty result means the save left nothing but the file.
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("Quorril prefs."));
        return names;
    }

    QTemporaryDir dir;
    QByteArray saved;
    QString folder;
};

TEST_F(PrefsFile, FolderIsTheXdgConfigHomeAndTheFileLiesDirectlyInIt) {
    EXPECT_EQ(fw::PreferencesFolder(), folder);
    EXPECT_EQ(Preferences::FilePath(), path());
    // A relative XDG_CONFIG_HOME is not used. The folder falls back to $HOME/.config, and
    // cleanPath removes any doubled slash.
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(fw::PreferencesFolder(), QDir::cleanPath(QFile::decodeName(qgetenv("HOME")) + QStringLiteral("/.config")));
}

TEST_F(PrefsFile, EveryTypeCodeLoadsAsItsKind) {
    struct Case {
        const char* name;
        QByteArray value;  // the bytes after the type code
        int code;
        Variant expected;
    };
    // Each case gives a type code, the bytes after it, and the Variant the load must produce. Case
    // names such as "int32 big-endian" and "int64 sign-extended" tell how the four or eight bytes
    // are read.
    const Case cases[] = {
        {"int32", bytes({0xFF, 0xFF, 0xFF, 0xFE}), 2, Variant(-2)},
        {"int32 big-endian", bytes({0x12, 0x34, 0x56, 0x78}), 2, Variant(0x12345678)},
        {"int64 from 32 bits", bytes({0, 0, 0, 1}), 3, Variant(std::int64_t(1))},
        {"int64 sign-extended", bytes({0xFF, 0xFF, 0xFF, 0xFE}), 3, Variant(std::int64_t(-2))},
        {"single", bytes({0x3F, 0xC0, 0, 0}), 4, Variant(1.5f)},
        {"double", bytes({0x3F, 0xF8, 0, 0, 0, 0, 0, 0}), 5, Variant(1.5)},
        {"currency", bytes({0, 0, 0, 0, 0, 0, 0x30, 0x39}), 6, Variant(fw::Currency{12345})},
        {"date", bytes({0x41, 0xCD, 0xCD, 0x65, 0, 0, 0, 0}), 7, Variant(fw::Date{1.0e9})},
        {"string", bytes({0, 0, 0, 3, 'a', 'b', 'c'}), 8, Variant("abc")},
        {"empty string", bytes({0, 0, 0, 0}), 8, Variant("")},
        {"utf-8 string", bytes({0, 0, 0, 4, 'Z', 'o', 0xC3, 0xA9}), 8, Variant(QStringLiteral("Zoé"))},
        {"object", bytes({0}), 9, Variant()},
        {"nil", bytes({7}), 0, Variant()},
        {"true", bytes({1}), 11, Variant(true)},
        {"false", bytes({0}), 11, Variant(false)},
        {"colour", bytes({18, 52, 86}), 16, Variant(fw::Colour{18, 52, 86})},
    };
    for (const Case& c : cases) {
        // A second record after it shows that exactly the value's bytes were read.
        const Preferences p = loadFrom(record("k", c.code, c.value) + record("after", 2, bytes({0, 0, 0, 9})));
        EXPECT_TRUE(p.HasKey(QStringLiteral("k"))) << c.name;
        // The "absent" default would show up here if the record had been skipped rather than
        // loaded.
        EXPECT_EQ(p.GetItem(QStringLiteral("k"), Variant("absent")), c.expected) << c.name;
        EXPECT_EQ(p.GetIntegerItem(QStringLiteral("after")), 9) << c.name;
    }
}

TEST_F(PrefsFile, NilFromTheFileKeepsTheKeyAgainstDefaults) {
    // Codes 9 and 0 both load as nil. Their one value byte is still consumed, as the EveryTypeCode
    // cases show.
    Preferences p = loadFrom(record("obj", 9, bytes({0})) + record("nil", 0, bytes({0})));
    for (const char* key : {"obj", "nil"}) {
        const QString k = QString::fromLatin1(key);
        // FixItem fills only keys that are absent, and a key loaded as nil counts as present. So
        // the nil stays, GetItem ignores its default, and the typed getters give false and 0.
        p.FixItem(k, Variant(true));
        EXPECT_TRUE(p.GetItem(k, Variant(5)).IsNil()) << key;
        EXPECT_FALSE(p.GetBooleanItem(k));
        EXPECT_EQ(p.GetIntegerItem(k), 0);
    }
    // Nil has no record, so the key is gone from the next file.
    ASSERT_TRUE(p.SavePrefs());
    EXPECT_EQ(readFile(), QByteArray());
}

TEST_F(PrefsFile, UnknownCodeDropsItsKeyAndTheNextRecordFollowsTheCode) {
    // Code 10 takes no value bytes here, so "b" is read right after the code byte. The unknown key
    // is not stored, which leaves a count of 1.
    const Preferences p = loadFrom(record("odd", 10, QByteArray()) + record("b", 11, bytes({1})));
    EXPECT_FALSE(p.HasKey(QStringLiteral("odd")));
    EXPECT_TRUE(p.GetBooleanItem(QStringLiteral("b")));
    EXPECT_EQ(p.Count(), 1);
}

TEST_F(PrefsFile, LaterRecordWins) {
    // The same key twice replaces the first value even across types, from int to string, and the
    // count stays 1.
    const Preferences p = loadFrom(record("d", 2, bytes({0, 0, 0, 1})) + record("d", 8, bytes({0, 0, 0, 1, 'x'})));
    EXPECT_EQ(p.GetItem(QStringLiteral("d")), Variant("x"));
    EXPECT_EQ(p.Count(), 1);
}

TEST_F(PrefsFile, LoadKeepsEntriesTheFileLacksAndAnEmptyFileLoadsNothing) {
    writeFile(QByteArray());
    Preferences p;
    p.SetItem(QStringLiteral("mine"), Variant(4));
    // An existing empty file still loads successfully. Loading merges into the store rather than
    // clearing it, so "mine" survives.
    EXPECT_TRUE(p.LoadPrefs());
    EXPECT_EQ(p.Keys(), QStringList{QStringLiteral("mine")});
}

TEST_F(PrefsFile, NoFileLoadsNothingAndCreatesTheFolder) {
    // A three-level missing path: LoadPrefs reports no file but still creates every folder, the
    // last with mode 0700.
    folder = dir.filePath(QStringLiteral("a/b/config"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    Preferences p;
    EXPECT_FALSE(p.LoadPrefs());
    EXPECT_EQ(p.Count(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PrefsFile, SaveWritesTheRecordsByteForByteInTheStoresOrder) {
    Preferences p;
    p.SetItem(QStringLiteral("iaMessage"), Variant(true));
    // A nil value writes no record, so "skipped" is missing from the expected bytes.
    p.SetItem(QStringLiteral("skipped"), Variant());
    p.SetItem(QStringLiteral("i"), Variant(-2));
    p.SetItem(QStringLiteral("big"), Variant((std::int64_t(1) << 32) + 1));
    p.SetItem(QStringLiteral("f"), Variant(1.5f));
    p.SetItem(QStringLiteral("d"), Variant(1.5));
    p.SetItem(QStringLiteral("c"), Variant(fw::Currency{12345}));
    p.SetItem(QStringLiteral("t"), Variant(fw::Date{1.0e9}));
    p.SetItem(QStringLiteral("s"), Variant(QStringLiteral("Zoé")));
    p.SetItem(QStringLiteral("e"), Variant(""));
    p.SetItem(QStringLiteral("o"), Variant::FromObject(std::make_shared<int>(1)));
    p.SetItem(QStringLiteral("rgb"), Variant(fw::Colour{18, 52, 86}));
    p.SetItem(QString(256, QLatin1Char('k')), Variant(1));  // too long for its length byte
    p.SetItem(QString(255, QLatin1Char('m')), Variant(false));
    // Replacing a value keeps the key's place.
    p.SetItem(QStringLiteral("i"), Variant(-3));
    ASSERT_TRUE(p.SavePrefs());
    EXPECT_TRUE(p.LastSaveSucceeded());

    // The order of records is the order keys were first set: "i" is second although its value was
    // replaced last. The int64 2^32+1 appears as code 3 with four bytes 0 0 0 1. The 256-character
    // key has no record, while the 255-character key does.
    const QByteArray expected = bytes({9, 'i', 'a', 'M', 'e', 's', 's', 'a', 'g', 'e', 11, 1}) +
                                record("i", 2, bytes({0xFF, 0xFF, 0xFF, 0xFD})) +
                                record("big", 3, bytes({0, 0, 0, 1})) +
                                record("f", 4, bytes({0x3F, 0xC0, 0, 0})) +
                                record("d", 5, bytes({0x3F, 0xF8, 0, 0, 0, 0, 0, 0})) +
                                record("c", 6, bytes({0, 0, 0, 0, 0, 0, 0x30, 0x39})) +
                                record("t", 7, bytes({0x41, 0xCD, 0xCD, 0x65, 0, 0, 0, 0})) +
                                record("s", 8, bytes({0, 0, 0, 4, 'Z', 'o', 0xC3, 0xA9})) +
                                record("e", 8, bytes({0, 0, 0, 0})) + record("o", 9, bytes({0})) +
                                record("rgb", 16, bytes({18, 52, 86})) +
                                record(QByteArray(255, 'm'), 11, bytes({0}));
    // Comparing hex strings, with a space between bytes, makes a failure print readable byte
    // dumps.
    EXPECT_EQ(readFile().toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_TRUE(strays().isEmpty());
}

TEST_F(PrefsFile, SaveThenLoadRoundTrips) {
    Preferences p;
    p.SetItem(QStringLiteral("name_0"), Variant(QStringLiteral("Zoé")));
    p.SetItem(QStringLiteral("score_0"), Variant(1234));
    p.SetItem(QStringLiteral("plain"), Variant("Nobody"));
    p.SetItem(QStringLiteral("empty"), Variant(""));
    p.SetItem(QStringLiteral("on"), Variant(true));
    p.SetItem(QStringLiteral("big"), Variant(std::int64_t(-2)));
    p.SetItem(QStringLiteral("f"), Variant(-0.25f));
    p.SetItem(QStringLiteral("d"), Variant(3.141592653589793));
    p.SetItem(QStringLiteral("c"), Variant(fw::Currency{-7}));
    p.SetItem(QStringLiteral("t"), Variant(fw::Date{-12.5}));
    p.SetItem(QStringLiteral("rgb"), Variant(fw::Colour{255, 0, 128}));
    // A key and a value outside Latin-1 check that the UTF-8 round trip covers keys as well as
    // values.
    p.SetItem(QStringLiteral("clé"), Variant(QStringLiteral("日本")));
    ASSERT_TRUE(p.SavePrefs());

    Preferences q;
    ASSERT_TRUE(q.LoadPrefs());
    EXPECT_EQ(q.Keys(), p.Keys());
    for (const QString& k : p.Keys()) EXPECT_EQ(q.GetItem(k), p.GetItem(k)) << k.toStdString();

    // The file the second store writes is the same file.
    const QByteArray first = readFile();
    ASSERT_TRUE(q.SavePrefs());
    // A store loaded from the file writes the same bytes again, so load followed by save changes
    // nothing.
    EXPECT_EQ(readFile(), first);
}

TEST_F(PrefsFile, CutFileKeepsTheRecordsBeforeTheCut) {
    const QByteArray a = record("a", 2, bytes({0, 0, 0, 1}));
    const QByteArray b = record("bb", 8, bytes({0, 0, 0, 2, 'h', 'i'}));
    const QByteArray c = record("c", 16, bytes({1, 2, 3}));
    // Sizes: a is 1+1+1+4 = 7 bytes, b is 1+2+1+4+2 = 10, and c is 1+1+1+3 = 6, so the whole is 23
    // bytes.
    const QByteArray whole = a + b + c;
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        Preferences p = loadFrom(whole.left(cut));
        // Only whole records count. Worked: cuts 0–6 give 0 records, 7–16 give 1, 17–22 give 2,
        // and only 23 gives 3.
        const qsizetype records = (cut >= a.size()) + (cut >= a.size() + b.size()) + (cut == whole.size());
        EXPECT_EQ(p.Count(), records) << "cut at " << cut;
        EXPECT_EQ(p.GetIntegerItem(QStringLiteral("a")), cut >= a.size() ? 1 : 0) << "cut at " << cut;
    }
}

TEST_F(PrefsFile, HostileLengthsEndReadingAndKeepWhatCameBefore) {
    const QByteArray good = record("good", 11, bytes({1}));
    // Three string lengths (negative, the lowest int32, and far past the end) plus a key length of
    // 200 with one byte left. Each must stop the reading.
    const QByteArray hostile[] = {
        record("neg", 8, bytes({0xFF, 0xFF, 0xFF, 0xFF, 'x'})),
        record("min", 8, bytes({0x80, 0, 0, 0})),
        record("huge", 8, bytes({0x7F, 0xFF, 0xFF, 0xFF, 'x', 'y'})),
        bytes({200, 'k'}),  // a key longer than the bytes left
    };
    for (const QByteArray& h : hostile) {
        // Reading stops at the hostile record, so "later" is never reached, yet "good" is kept and
        // the count is 1.
        Preferences p = loadFrom(good + h + record("later", 11, bytes({1})));
        EXPECT_TRUE(p.GetBooleanItem(QStringLiteral("good")));
        EXPECT_FALSE(p.HasKey(QStringLiteral("later")));
        EXPECT_EQ(p.Count(), 1);
    }
}

TEST_F(PrefsFile, RandomBytesNeverCrash) {
    // A fixed seed makes any crashing input reproducible. Inputs run from 0 to 63 bytes.
    std::mt19937 rng(12345);
    for (int round = 0; round < 2000; ++round) {
        QByteArray junk(static_cast<qsizetype>(rng() % 64), '\0');
        for (char& ch : junk) ch = static_cast<char>(rng());
        Preferences p;
        p.Deserialise(junk);
        // Each loaded record consumes at least one byte, so the count can never exceed the input's
        // length.
        EXPECT_LE(p.Count(), junk.size());
    }
}

TEST_F(PrefsFile, SomethingOtherThanAFileLoadsNothingAndNeverBlocks) {
    ASSERT_TRUE(fw::MakeFolder(folder));
    // A FIFO in the file's place. Opening a FIFO for reading in the usual blocking way waits for a
    // writer, so this test would hang if the load did that.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    Preferences p;
    EXPECT_FALSE(p.LoadPrefs());
    ASSERT_TRUE(QFile::remove(path()));
    // A folder in the file's place also loads nothing and leaves the store empty.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Quorril prefs.")));
    EXPECT_FALSE(p.LoadPrefs());
    EXPECT_EQ(p.Count(), 0);
}

// What a symbolic link says, as written; empty when path is no link.
std::string linkText(const QString& path) {
    char buf[4096];
    // readlink does not NUL-terminate, so the string is built from the returned length. An error,
    // such as the path not being a link, gives an empty string.
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// The store this test saves is larger than the old file.
Preferences largerStore() {
    Preferences p;
    // Keys key_0 to key_9 make 51-byte records and the other forty make 52, about 2590 bytes in
    // all. That is far above the 100-byte limit and the 7-byte old file.
    for (int i = 0; i < 50; ++i) p.SetItem(QStringLiteral("key_%1").arg(i), Variant(QString(40, QLatin1Char('x'))));
    return p;
}

TEST_F(PrefsFile, SaveOnAFullDiskKeepsTheOldFile) {
    const QByteArray old = record("old", 11, bytes({1}));
    writeFile(old);
    // The limit is lifted right after the save, so the checks that follow run without it.
    FileSizeLimit full(100);
    ASSERT_TRUE(full.InForce());
    Preferences p = largerStore();
    const bool ok = p.SavePrefs();
    full.Lift();

    EXPECT_FALSE(ok);
    EXPECT_FALSE(p.LastSaveSucceeded());
    // A failed save leaves the earlier file byte for byte and no temporary file beside it.
    EXPECT_EQ(readFile(), old);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(QLatin1Char(' ')).toStdString();
}

TEST_F(PrefsFile, SaveThatCannotReplaceTheFileFails) {
    // A folder in the file's place: the rename fails, and the folder stays as it was.
    ASSERT_TRUE(fw::MakeFolder(path() + QStringLiteral("/inside")));
    Preferences p = largerStore();
    EXPECT_FALSE(p.SavePrefs());
    EXPECT_TRUE(QFileInfo(path() + QStringLiteral("/inside")).isDir());
    EXPECT_TRUE(strays().isEmpty());
}

TEST_F(PrefsFile, SaveWhereTheFolderCannotBeMadeFails) {
    // A file where a parent folder should be: no folder can be made, also as root.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Here a regular file stands where a parent folder should be, so both load and save fail. The
    // store still holds all 50 entries.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("blocker/config"))));
    Preferences p = largerStore();
    EXPECT_FALSE(p.LoadPrefs());
    EXPECT_FALSE(p.SavePrefs());
    EXPECT_EQ(p.Count(), 50);
}

TEST_F(PrefsFile, SaveCreatesAMissingFolder) {
    folder = dir.filePath(QStringLiteral("new/config"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    Preferences p;
    p.SetItem(QStringLiteral("x"), Variant(1));
    ASSERT_TRUE(p.SavePrefs());
    EXPECT_EQ(readFile(), record("x", 2, bytes({0, 0, 0, 1})));
    // A folder the save had to create has no read permission for group or others.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(PrefsFile, ALinkStaysALinkAndTheFileItLeadsToTakesTheSave) {
    // A relative link to a link to the real file, in folders of their own.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const QString real = elsewhere + QStringLiteral("/real prefs");
    ASSERT_TRUE(fw::MakeFolder(folder));
    ASSERT_TRUE(fw::MakeFolder(elsewhere));
    // The first link is relative, so it resolves from the config folder to elsewhere/middle. The
    // second link is absolute and points at the real file.
    ASSERT_EQ(::symlink("../elsewhere/middle", QFile::encodeName(path()).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(elsewhere + QStringLiteral("/middle")).constData()), 0);
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(record("old", 11, bytes({1})));
    }
    // A mode other than the default, so the check below shows the save keeps the target's
    // permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);

    Preferences p;
    ASSERT_TRUE(p.LoadPrefs());
    EXPECT_TRUE(p.GetBooleanItem(QStringLiteral("old")));
    p.SetItem(QStringLiteral("new"), Variant(7));
    ASSERT_TRUE(p.SavePrefs());

    // Both links keep their text, so the save wrote through the chain instead of replacing the
    // link with a plain file.
    EXPECT_EQ(linkText(path()), "../elsewhere/middle");
    EXPECT_EQ(linkText(elsewhere + QStringLiteral("/middle")), QFile::encodeName(real).toStdString());
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), record("old", 11, bytes({1})) + record("new", 2, bytes({0, 0, 0, 7})));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(strays().isEmpty());
    // Only the link and the target are in elsewhere, so no temporary file was left beside the
    // target either.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("middle"), QStringLiteral("real prefs")}));

    // A link whose file does not exist yet: the save makes the file there.
    ASSERT_TRUE(QFile::remove(real));
    // With the target gone the link dangles. The save then creates the file where the link leads
    // and leaves the link in place.
    ASSERT_TRUE(p.SavePrefs());
    EXPECT_EQ(linkText(path()), "../elsewhere/middle");
    EXPECT_TRUE(QFileInfo(real).isFile());
}

TEST_F(PrefsFile, TemporaryFilesAnInterruptedSaveLeftAreRemovedAtTheNextSave) {
    writeFile(record("old", 11, bytes({1})));
    // What a save killed between its temporary file and its rename leaves, next to files that
    // only look alike.
    const QStringList stale = {QStringLiteral(".Quorril prefs..a1B2c3"), QStringLiteral(".Quorril prefs..ZZZZZZ")};
    const QStringList kept = {QStringLiteral(".Quorril prefs..keep"), QStringLiteral(".Quorril prefs..abc-12"),
                              QStringLiteral("Quorril prefs..a1B2c3"), QStringLiteral(".Other prefs..a1B2c3")};
    for (const QString& name : stale + kept) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a save");
    }
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral(".Quorril prefs..dir123")));
    Preferences p;
    p.SetItem(QStringLiteral("x"), Variant(1));
    ASSERT_TRUE(p.SavePrefs());
    EXPECT_EQ(readFile(), record("x", 2, bytes({0, 0, 0, 1})));
    QStringList expected = kept;
    expected << QStringLiteral(".Quorril prefs..dir123");
    QStringList left = strays();
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(PrefsFile, AFileThatIsThereButCannotBeReadIsNeverReplaced) {
    // A loop of links cannot be read, also by root (the permission case runs as a user in
    // shell_prefs_user).
    ASSERT_TRUE(fw::MakeFolder(folder));
    // A link to itself cannot be resolved, for root as well. A file that is there but unreadable
    // must not be replaced, so the save fails and the link stays.
    ASSERT_EQ(::symlink("Quorril prefs.", QFile::encodeName(path()).constData()), 0);
    Preferences p;
    EXPECT_FALSE(p.LoadPrefs());
    p.SetItem(QStringLiteral("x"), Variant(1));
    EXPECT_FALSE(p.SavePrefs());
    EXPECT_FALSE(p.LastSaveSucceeded());
    EXPECT_EQ(linkText(path()), "Quorril prefs.");
    EXPECT_TRUE(strays().isEmpty());

    // Nothing there at all is no reason to keep anything.
    ASSERT_TRUE(QFile::remove(path()));
    Preferences q;
    EXPECT_FALSE(q.LoadPrefs());
    // Once nothing is at the path, the load fails but the save is allowed to create the file.
    EXPECT_TRUE(q.SavePrefs());
}

TEST_F(PrefsFile, AFailedSaveIsSaidOnceWithTheFileAndItsReasonAndAgainWhenThatChangesOrAtQuit) {
    const QByteArray old = record("old", 11, bytes({1}));
    writeFile(old);
    Preferences p;
    ASSERT_TRUE(p.LoadPrefs());
    // The reasons come from strerror, so the expected texts match whatever language the messages
    // are printed in.
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString isFolder = QString::fromLocal8Bit(std::strerror(EISDIR));
    const QString notFolder = QString::fromLocal8Bit(std::strerror(ENOTDIR));
    // A file where a folder above the preferences folder should be: no folder is made, also as root.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray blocked = QFile::encodeName(dir.filePath(QStringLiteral("blocker/config")));
    // Each step: the obstacle it runs under, whether the store changed before its save, its save,
    // and whether stderr then tells of a failure (with which reason and outcome) or stays silent.
    enum class Obstacle { None, FullDisk, FolderInItsPlace, NoFolder };
    struct Step {
        const char* what;
        Obstacle obstacle;
        bool change;
        bool atQuit;
        QString reason;  // empty: nothing said
        const char* outcome;
    };
    const Step steps[] = {
        {"a timed save on a full disk", Obstacle::FullDisk, true, false, tooLarge, "the next change tries again"},
        {"the same failure again", Obstacle::FullDisk, true, false, {}, nullptr},
        {"another reason", Obstacle::FolderInItsPlace, true, false, isFolder, "the next change tries again"},
        {"the quit's own save", Obstacle::FolderInItsPlace, true, true, isFolder, "the settings it lacks are lost"},
        {"a save that succeeds", Obstacle::None, true, false, {}, nullptr},
        {"the reason said last, after a success", Obstacle::FolderInItsPlace, true, false, isFolder, "the next change tries again"},
        {"a folder that cannot be made", Obstacle::NoFolder, true, false, notFolder, "the next change tries again"},
        {"the folder back, and a save that succeeds", Obstacle::None, true, false, {}, nullptr},
        {"the quit's own save of what the file holds", Obstacle::FullDisk, false, true, tooLarge, "it already held these settings"},
    };
    // Each changing step makes the value one character longer, 300+n, so every save has new
    // content. After the eight changes n is 8, and the last successful save wrote 307 x's, which
    // is 300+n-1.
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change) p.SetItem(QStringLiteral("key"), Variant(QString(300 + n++, QLatin1Char('x'))));
        qputenv("XDG_CONFIG_HOME", step.obstacle == Obstacle::NoFolder ? blocked : QFile::encodeName(folder));
        // Deletes the file and puts a non-empty folder at its path, so the rename over it fails
        // with EISDIR.
        if (step.obstacle == Obstacle::FolderInItsPlace) {
            QFile::remove(path());
            ASSERT_TRUE(fw::MakeFolder(path() + QStringLiteral("/inside")));
        } else {
            // Removes a folder an earlier step put at the path. The file written by the last
            // successful save must stay for the final check.
            QDir(path()).removeRecursively();
        }
        // Held in an optional so the limit applies only to this one save, and reset lifts it
        // before the checks.
        std::optional<FileSizeLimit> full;
        if (step.obstacle == Obstacle::FullDisk) {
            full.emplace(100);
            ASSERT_TRUE(full->InForce());
        }
        bool saved = false;
        // Read before the save because the message must name the path in force at this step, which
        // is the blocked one for NoFolder.
        const QString file = Preferences::FilePath();
        // A quit step calls SavePrefs; every other step calls SaveIfChanged.
        const QString said = StderrOf([&] { saved = step.atQuit ? p.SavePrefs() : p.SaveIfChanged(); });
        full.reset();
        EXPECT_EQ(saved, step.obstacle == Obstacle::None);
        if (step.reason.isEmpty()) {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            continue;
        }
        // Exactly one line per failure that is reported. A repeat of the same reason stays silent,
        // while a new reason, the quit, or a failure after a success speaks again.
        EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("could not be saved to ") + file)) << said.toStdString();
        EXPECT_TRUE(said.contains(step.reason)) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromLatin1(step.outcome))) << said.toStdString();
        if (step.obstacle == Obstacle::NoFolder) {
            EXPECT_TRUE(said.contains(QStringLiteral("cannot be made"))) << said.toStdString();
        }
    }
    // The quit's failed save left the file as the last save that succeeded wrote it.
    Preferences back;
    ASSERT_TRUE(back.LoadPrefs());
    EXPECT_EQ(back.GetItem(QStringLiteral("key")).ToString(), QString(300 + n - 1, QLatin1Char('x')));
    EXPECT_TRUE(strays().isEmpty()) << strays().join(QLatin1Char(' ')).toStdString();
}

// Valid records (texts under four-letter keys), size bytes in all.
QByteArray recordsOfSize(qsizetype size) {
    // Keys are QByteArray::number(1000+i), four digits while i stays below 9000, so the overhead
    // of each record is 10 bytes.
    constexpr qsizetype kChunk = 64 * 1024;
    constexpr qsizetype kOverhead = 1 + 4 + 1 + 4;  // length byte, key, code, text length
    QByteArray out;
    out.reserve(size);
    for (int i = 0; out.size() < size; ++i) {
        const qsizetype left = size - out.size();
        // The last record takes what is left; the one before it leaves room for one.
        const qsizetype take = left <= kChunk ? left : (left - kChunk < kOverhead ? left - kOverhead : kChunk);
        const qsizetype n = take - kOverhead;
        const QByteArray key = QByteArray::number(1000 + i);
        // The text length goes in as four big-endian bytes after code 8, the string layout.
        out += record(key, 8, bytes({int(n >> 24) & 0xFF, int(n >> 16) & 0xFF, int(n >> 8) & 0xFF, int(n) & 0xFF}) +
                                  QByteArray(n, 'x'));
    }
    return out;
}

TEST_F(PrefsFile, AFileLargerThanTheReaderReadsIsKeptAsItIsAndOneThatFitsIsRewritten) {
    const qsizetype cap = Preferences::kMaxFileBytes;
    struct Case {
        qsizetype size;
        bool fits;
    };
    // Sizes just under, at, one past and far past the reader's limit.
    for (const Case c : {Case{cap - 5, true}, Case{cap, true}, Case{cap + 1, false}, Case{cap + 300 * 1024, false}}) {
        SCOPED_TRACE(c.size);
        const QByteArray content = recordsOfSize(c.size);
        ASSERT_EQ(content.size(), c.size);
        writeFile(content);
        // Start-up and quit: load, the defaults, a change, the save.
        Preferences p;
        // A file over the limit does not load.
        EXPECT_EQ(p.LoadPrefs(), c.fits);
        // FixItem adds difficulty only because no record in this file holds that key.
        p.FixItem(QStringLiteral("difficulty"), Variant(std::int32_t(3)));
        p.SetItem(QStringLiteral("newGameAtStartup"), Variant(false));
        bool saved = false;
        const QString errors = StderrOf([&] { saved = p.SavePrefs(); });
        // A file too large to read is never replaced by the smaller store.
        EXPECT_EQ(saved, c.fits);
        EXPECT_TRUE(strays().isEmpty());
        if (c.fits) {
            // Every record came back, with the run's own.
            Preferences written;
            written.Deserialise(readFile());
            EXPECT_EQ(written.Count(), p.Count());
            EXPECT_EQ(written.GetIntegerItem(QStringLiteral("difficulty")), 3);
            // "1000" is the first generated key, so the file's own records came back along with
            // the run's.
            EXPECT_TRUE(written.HasKey(QStringLiteral("1000")));
            EXPECT_FALSE(errors.contains(QStringLiteral("could not be read"))) << errors.toStdString();
        } else {
            // The == comparison keeps a failure from printing two arrays of hundreds of kilobytes.
            EXPECT_TRUE(readFile() == content) << "the file was rewritten";
            EXPECT_TRUE(errors.contains(QStringLiteral("could not be read"))) << errors.toStdString();
            EXPECT_TRUE(errors.contains(path())) << errors.toStdString();
        }
    }
}

TEST(PrefsStore, LookupsAndDefaults) {
    Preferences p;
    // A default given to GetItem is returned for a missing key, and the next line shows it adds no
    // entry.
    EXPECT_EQ(p.GetItem(QStringLiteral("x"), Variant(7)), Variant(7));
    EXPECT_TRUE(p.GetItem(QStringLiteral("x")).IsNil());
    EXPECT_FALSE(p.GetBooleanItem(QStringLiteral("x")));
    EXPECT_EQ(p.GetIntegerItem(QStringLiteral("x")), 0);
    // Setting nil creates the key, so its default is ignored from then on.
    p.SetItem(QStringLiteral("x"), Variant());
    EXPECT_TRUE(p.HasKey(QStringLiteral("x")));
    EXPECT_TRUE(p.GetItem(QStringLiteral("x"), Variant(7)).IsNil());
    p.FixItem(QStringLiteral("x"), Variant(7));
    EXPECT_TRUE(p.GetItem(QStringLiteral("x")).IsNil());
    p.FixItem(QStringLiteral("y"), Variant(7));
    // FixItem never replaces a value that is present, so the first fixed value, 7, stays.
    p.FixItem(QStringLiteral("y"), Variant(8));
    EXPECT_EQ(p.GetIntegerItem(QStringLiteral("y")), 7);
    // The integer read takes the leading number, 12, and a non-empty text reads as true.
    p.SetItem(QStringLiteral("s"), Variant("12 pions"));
    EXPECT_EQ(p.GetIntegerItem(QStringLiteral("s")), 12);
    EXPECT_TRUE(p.GetBooleanItem(QStringLiteral("s")));
    // Keys are compared exactly.
    EXPECT_FALSE(p.HasKey(QStringLiteral("Y")));
    // Keys come back in the order they were first set.
    EXPECT_EQ(p.Keys(), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("s")}));
}

}  // namespace
