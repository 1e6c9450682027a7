// A window that nobody has seen: the program starts hidden in the tray, and
// there its window ticks, crosses midnight and keeps the timetable without
// any font file or the font database's caches mapped into the process, and
// without the toolkit's SVG renderer: the tray icon is drawn from pictures
// made when the program was built. Fonts and vector art come with the first
// show. This test has a process of its own, so that no other test has
// loaded a font or drawn vector art before it.
#include "tests/support/MappedPages.h"
#include "tests/ui/FormFixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>

namespace {

// The files mapped into this process whose paths hold one of `parts`.
std::set<std::string> mappedFiles(std::initializer_list<const char*> parts) {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos) {
            continue;
        }
        const std::string path = line.substr(slash);
        if (std::any_of(parts.begin(), parts.end(),
                        [&](const char* part) { return path.find(part) != std::string::npos; })) {
            files.insert(path);
        }
    }
    return files;
}

// The font files and the font database's cache files.
std::set<std::string> mappedFontFiles() {
    return mappedFiles({"/fonts/", "/fontconfig/"});
}

// The toolkit's SVG library and its plug-ins.
std::set<std::string> mappedSvgRenderer() {
    return mappedFiles({"libQt6Svg", "libqsvg"});
}

class HiddenWindowTest : public FormFixture {};

TEST_F(HiddenWindowTest, MapsNoFontAndNoSvgRendererUntilItIsFirstShown) {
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
    EXPECT_EQ(mappedSvgRenderer(), std::set<std::string>{});
    // The tray icon has a picture for each size trays ask for.
    const QIcon tray = f.RxTrayIcon1->icon();
    for (const int size : {16, 22, 24, 32, 48}) {
        EXPECT_TRUE(tray.availableSizes().contains(QSize(size, size))) << size;
        EXPECT_EQ(tray.pixmap(size).size(), QSize(size, size));
    }
    EXPECT_EQ(mappedSvgRenderer(), std::set<std::string>{});

    f.Show();
    f.grab();
    const std::set<std::string> shown = mappedFontFiles();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const std::string& file) { return file.ends_with("/uming.ttc"); }))
        << shown.size() << " font files mapped";
    // The window's icon and its rows' pictures are drawn from vector art.
    EXPECT_NE(mappedSvgRenderer(), std::set<std::string>{});
    EXPECT_FALSE(f.windowIcon().isNull());
}

// Lets the event loop sleep for a moment, as the program does between ticks;
// the pages of the image mapped as it wakes, before anything else has run.
std::size_t pagesAfterASleep() {
    QEventLoop loop;
    std::size_t pages = 0;
    QTimer::singleShot(50, &loop, [&] {
        pages = mappedImagePages();
        loop.quit();
    });
    loop.exec();
    return pages;
}

// Hidden, the program gives its code and constants back each time it goes
// to sleep, and wakes with only what it has run since mapped; shown, it
// keeps them. (How much stays out depends on the layout of the code: the
// footprint measurement shows it for the program itself.)
TEST_F(HiddenWindowTest, GivesItsCodeBackWhileItSleepsHidden) {
    ASSERT_FALSE(isTraced()) << "run without a debugger";
    TForm1& f = start();
    f.Timer1Timer();
    const unsigned bytes = touchImage();
    const std::size_t pages = mappedImagePages();
    EXPECT_LT(pagesAfterASleep(), pages);

    f.Show();
    f.Timer1Timer();
    EXPECT_EQ(touchImage(), bytes);
    EXPECT_EQ(pagesAfterASleep(), pages);
}

} // namespace
