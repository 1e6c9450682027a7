// A window that nobody has seen: the program starts hidden in the tray, and
// there its window ticks, crosses midnight and keeps the timetable without
// any font file or the font database's caches mapped into the process. They
// come with the first show. This test has a process of its own, so that no
// other test has loaded a font before it.
#include "tests/ui/FormFixture.h"

#include <QApplication>
#include <algorithm>
#include <fstream>
#include <set>
#include <string>

namespace {

// The font files and the font database's cache files mapped into this process.
std::set<std::string> mappedFontFiles() {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos) {
            continue;
        }
        const std::string path = line.substr(slash);
        if (path.find("/fonts/") != std::string::npos ||
            path.find("/fontconfig/") != std::string::npos) {
            files.insert(path);
        }
    }
    return files;
}

class HiddenWindowTest : public FormFixture {};

TEST_F(HiddenWindowTest, MapsNoFontUntilItIsFirstShown) {
    clock.set(at(23, 59, 58));
    writeSchedule({{"早", at(8, 0)}, {"晚", at(20, 0)}});
    TForm1& f = start();
    for (int i = 0; i < 4; ++i) {
        clock.advanceSeconds(1);
        f.Timer1Timer();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(f.windowTitle(), "Velmora");
    EXPECT_FALSE(f.N4->isEnabled());
    EXPECT_EQ(f.rows().rowCount(), 2);
    EXPECT_EQ(mappedFontFiles(), std::set<std::string>{});

    f.Show();
    f.grab();
    const std::set<std::string> shown = mappedFontFiles();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const std::string& file) { return file.ends_with("/uming.ttc"); }))
        << shown.size() << " font files mapped";
}

} // namespace
