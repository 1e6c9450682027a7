// The clock panel takes a new text each second while the window is shown:
// that text redraws the clock panel and what lies behind it, and nothing
// else of the bar. Screen readers are told of it only while one listens
// (this test runs with none; tests/ui/AccessibilityTest with one).
#include "tests/ui/FormFixture.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>

namespace {

// Counts the paints and layout requests that a widget receives.
class Deliveries : public QObject {
public:
    explicit Deliveries(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;
    int layoutRequests = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        layoutRequests += e->type() == QEvent::LayoutRequest;
        return false;
    }
};

class StatusBarTest : public FormFixture {
protected:
    QLabel* panelNamed(const char* name) {
        for (QLabel* p : form->StatusBar1->findChildren<QLabel*>()) {
            if (p->accessibleName() == QString::fromUtf8(name)) {
                return p;
            }
        }
        ADD_FAILURE() << "no panel named " << name;
        return nullptr;
    }
};

TEST_F(StatusBarTest, TheClockRedrawsItsPanelAloneEachSecond) {
    TForm1& f = start();
    showForm();
    QCoreApplication::processEvents();
    QLabel* clockPanel = panelNamed("时间");
    QLabel* statusPanel = panelNamed("状态");
    ASSERT_TRUE(clockPanel && statusPanel);
    // The panels stand where a bar laid out by the toolkit puts them.
    EXPECT_EQ(clockPanel->geometry(), QRect(2, 3, 100, 19));
    EXPECT_EQ(statusPanel->geometry(), QRect(108, 3, 251, 19));

    for (int second = 1; second <= 3; ++second) {
        Deliveries toClock(clockPanel), toStatus(statusPanel), toBar(f.StatusBar1);
        clock.set(at(12, 0, second));
        f.Timer1Timer();
        QCoreApplication::processEvents();
        EXPECT_EQ(panel(0), QString::asprintf("12:00:%02d", second));
        EXPECT_EQ(toClock.paints, 1) << "second " << second;
        EXPECT_EQ(toStatus.paints, 0) << "second " << second;
        EXPECT_EQ(toBar.layoutRequests, 0) << "second " << second;
    }
}

// With no assistive technology listening, a new text is told to nobody; once
// one is, each panel's description is its text, and follows it.
TEST_F(StatusBarTest, APanelIsDescribedOnlyWhileAnAssistiveTechnologyListens) {
    ASSERT_FALSE(QAccessible::isActive()) << "this test wants no accessibility bus";
    writeSchedule({{"午间提醒", at(13, 0)}});
    TForm1& f = start();
    showForm();
    f.ListView1->setItemIndex(0);
    f.ListView1Click();
    f.Timer1Timer();
    QLabel* clockPanel = panelNamed("时间");
    QLabel* statusPanel = panelNamed("状态");
    ASSERT_TRUE(clockPanel && statusPanel);
    EXPECT_EQ(clockPanel->text(), "12:00:00");
    EXPECT_TRUE(clockPanel->accessibleDescription().isEmpty());
    EXPECT_TRUE(statusPanel->accessibleDescription().isEmpty());

    QAccessible::setActive(true);
    EXPECT_EQ(clockPanel->accessibleDescription(), "12:00:00");
    EXPECT_EQ(statusPanel->accessibleDescription(), statusPanel->text());
    EXPECT_FALSE(statusPanel->text().isEmpty());
    QAccessible::setActive(false);
}

} // namespace
