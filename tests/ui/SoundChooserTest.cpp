/*
 * Opens the form's file chooser against a home and a configuration folder made for the test, and
 * checks where it starts and what it lists. The environment is redirected while the fixture is
 * built, the folders and files are then written, and only after that is the form started. The
 * listing is read from the dialog's own file model, which fills in the background and so has to be
 * waited for.
 */
#include "tests/support/SpinUntil.h"
#include "tests/ui/FormFixture.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

// The chooser behind "...": the folder it opens in the first time, and the
// sound files it lists.

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for as long as it lives.
class ScopedVariable {
public:
    // The old value is read before the new one is written. An unset variable is kept apart from
    // one set to nothing, so that the destructor can remove it again. The name is kept as a
    // pointer and must outlive the object.
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name),
          old_(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                               : std::nullopt) {
        qputenv(name, value);
    }
    ~ScopedVariable() {
        if (old_) {
            qputenv(name_, *old_);
        } else {
            qunsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, perhaps over a newer one.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

struct FirstFolder {
    const char* name;
    // The line of user-dirs.dirs that names the music folder; none without it.
    const char* musicLine;
    // The folder made under the home, if any.
    const char* made;
    // Where the chooser opens, under the home ("" for the home itself).
    const char* expected;
};

// GoogleTest finds this by the type's namespace and shows the case's name in its messages instead
// of raw bytes.
void PrintTo(const FirstFolder& c, std::ostream* os) {
    *os << c.name;
}

class SoundChooserTest : public FormFixture {
protected:
    // The two paths come before the variables that are set from them, since members are built in
    // this order. Neither folder exists yet: a test that needs one creates it.
    std::string home = tmp.file("home");
    std::string config = tmp.file("config");
    ScopedVariable homeVariable{"HOME", QByteArray::fromStdString(home)};
    ScopedVariable configVariable{"XDG_CONFIG_HOME", QByteArray::fromStdString(config)};
};

class FirstFolderTest : public SoundChooserTest,
                        public ::testing::WithParamInterface<FirstFolder> {};

TEST_P(FirstFolderTest, OpensInTheMusicFolderElseTheHomeTheFirstTime) {
    const FirstFolder& c = GetParam();
    fs::create_directories(home);
    fs::create_directories(config);
    if (c.musicLine) {
        std::ofstream(config + "/user-dirs.dirs") << c.musicLine << "\n";
    }
    if (c.made) {
        fs::create_directories(fs::path(home) / fs::u8path(c.made));
    }
    start();

    QFileDialog* chooser = form->openDialog();
    // Comparing as QDir compares folders, not spelling, so the slash left at the end when expected
    // is empty makes no difference.
    EXPECT_EQ(QDir(chooser->directory()),
              QDir(QString::fromStdString(home) + "/" + QString::fromUtf8(c.expected)));

    // Later it opens where it was left.
    chooser->setDirectory(QString::fromStdString(tmp.path().string()));
    EXPECT_EQ(QDir(form->openDialog()->directory()),
              QDir(QString::fromStdString(tmp.path().string())));
}

// The music folder counts only when it is both named and present: a line without the folder, or a
// folder without the line, leads to the home.
INSTANTIATE_TEST_SUITE_P(Chooser, FirstFolderTest,
                         ::testing::Values(FirstFolder{"NamedMusicFolder",
                                                       "XDG_MUSIC_DIR=\"$HOME/音乐\"", "音乐",
                                                       "音乐"},
                                           FirstFolder{"NamedMusicFolderMissing",
                                                       "XDG_MUSIC_DIR=\"$HOME/音乐\"", nullptr, ""},
                                           FirstFolder{"NoUserDirs", nullptr, nullptr, ""},
                                           FirstFolder{"NoMusicFolder", nullptr, "其他", ""}),
                         [](const auto& p) { return std::string(p.param.name); });

// The names the chooser lists in `dir` once it has read the folder.
std::set<QString> listed(QFileDialog* chooser, const QString& dir) {
    auto* model = chooser->findChild<QFileSystemModel*>();
    bool loaded = false;
    // Connected before the folder is set, so that the signal cannot be missed. The model may
    // report other folders too; only the wanted one counts, and a later report does not undo it.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, chooser,
                     [&](const QString& path) { loaded = loaded || QDir(path) == QDir(dir); });
    chooser->setDirectory(dir);
    chooser->open();
    spinUntil([&] { return loaded; });
    EXPECT_TRUE(loaded) << "the chooser did not list " << dir.toStdString();
    std::set<QString> names;
    const QModelIndex parent = model->index(dir);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        names.insert(model->index(row, 0, parent).data().toString());
    }
    chooser->reject();
    return names;
}

TEST_F(SoundChooserTest, ListsTheSoundsOfEveryFormatThePlayerPlays) {
    const fs::path dir = tmp.path() / "sounds";
    fs::create_directory(dir);
    // The last name checks that the ending is matched in any case and after a name outside ASCII.
    const std::set<QString> sounds{"a.wav", "b.mp3",  "c.wma",  "d.ogg",
                                   "e.oga", "f.flac", "g.opus", "响铃.OGA"};
    for (const QString& name : sounds) {
        std::ofstream(dir / name.toStdString()) << "x";
    }
    // None of these may show up, not even h.mid, though it is a sound file too. Every file holds
    // just an "x", so the listing has only the names to go by.
    for (const char* other : {"notes.txt", "cover.jpg", "h.mid"}) {
        std::ofstream(dir / other) << "x";
    }
    start();
    EXPECT_EQ(listed(form->openDialog(), QString::fromStdString(dir.string())), sounds);
}

} // namespace
