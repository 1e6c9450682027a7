// What a screen reader finds in the window, read through the toolkit's
// accessibility interfaces in the program's own process. The update events
// are sent only while accessibility is on, so this test runs on a display
// with an accessibility bus (tests/tools/atspi-session.sh).
#include "tests/support/SpinUntil.h"
#include "tests/ui/FormFixture.h"

#include <QAccessible>
#include <vector>

namespace {

// An update event as a screen reader would have read it when it came: the
// object's name and description at that moment.
struct Update {
    QAccessible::Event type;
    // Kept to tell which object sent the event, by comparing pointers; the texts are copied beside
    // it because the object's own may have changed since.
    QAccessibleInterface* object;
    QString name;
    QString description;
};

// Global because the toolkit takes a plain function as its update handler, which can carry no
// state. SetUp empties it, so a test does not see the events of the one before.
std::vector<Update> updates;

void recordUpdate(QAccessibleEvent* event) {
    // An event may come without an interface. It is recorded with empty texts, and updatesOf
    // passes over it, since the objects asked for there are not null.
    QAccessibleInterface* object = event->accessibleInterface();
    updates.push_back({event->type(), object, object ? object->text(QAccessible::Name) : QString(),
                       object ? object->text(QAccessible::Description) : QString()});
}

QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QAccessibleInterface* object) {
    return object->text(QAccessible::Name);
}

QString descriptionOf(QAccessibleInterface* object) {
    return object->text(QAccessible::Description);
}

// The objects that `object` has the relation `relation` to.
std::vector<QAccessibleInterface*> related(QAccessibleInterface* object,
                                           QAccessible::Relation relation) {
    std::vector<QAccessibleInterface*> out;
    // The toolkit has already picked the pairs by `relation`, so the second half of each pair goes
    // unused.
    for (const auto& [other, how] : object->relations(relation)) {
        out.push_back(other);
    }
    return out;
}

// Records the update events of one test and finds the accessible objects of the form's parts. The
// handler is installed before the test body calls start(), so events sent while the form is built
// are recorded too.
class AccessibilityTest : public FormFixture {
protected:
    void SetUp() override {
        // Accessibility may become active only some time after the application starts, so wait for
        // it before judging. The fatal assertion then keeps the test body from running without it.
        spinUntil([] { return QAccessible::isActive(); });
        ASSERT_TRUE(QAccessible::isActive()) << "no accessibility bus: run under atspi-session.sh";
        updates.clear();
        QAccessible::installUpdateHandler(recordUpdate);
    }
    // Taken out again so that events sent after the test body no longer reach `updates`.
    void TearDown() override { QAccessible::installUpdateHandler(nullptr); }

    QAccessibleInterface* item(int row) {
        // The list is read as a table in which an entry's item is the cell in column 0 of its row.
        return accessible(form->ListView1)->tableInterface()->cellAt(row, 0);
    }
    // The status bar's panel with the given accessible name.
    QAccessibleInterface* panelNamed(const char* name) {
        QAccessibleInterface* bar = accessible(form->StatusBar1);
        for (int i = 0; i < bar->childCount(); ++i) {
            if (nameOf(bar->child(i)) == QString::fromUtf8(name)) {
                return bar->child(i);
            }
        }
        // A missing panel fails the test here, and the bar itself is returned so that callers can
        // go on using the result without a null check.
        ADD_FAILURE() << "no panel named " << name;
        return accessible(form->StatusBar1);
    }
    // The updates of one kind that `object` sent, in order.
    std::vector<Update> updatesOf(QAccessibleInterface* object, QAccessible::Event type) {
        std::vector<Update> out;
        for (const Update& u : updates) {
            if (u.object == object && u.type == type) {
                out.push_back(u);
            }
        }
        return out;
    }
    // What status panel 1 shows after a click on the row, without its leading blanks.
    QString statusAfterClick(int row) {
        // The row is selected first because the click handler is called directly, with no mouse
        // event that would select it. The panel's text starts with two blanks that a list item's
        // description lacks, so trimming makes the two comparable.
        form->ListView1->setItemIndex(row);
        form->ListView1Click();
        return panel(1).trimmed();
    }
};

struct Field {
    const char* id;
    // A function from form to widget, since the parameters are made before any form exists. The
    // label below is a pointer to member for the same reason.
    QWidget* (*field)(TForm1&);
    LateControl<QLabel> TForm1::*label;
    // The name is the label's text without its full-width colon: "标题" for a label that shows
    // "标题：".
    const char* name;
    QAccessible::Role role;
    const char* labelText;
};

class FieldTest : public AccessibilityTest, public ::testing::WithParamInterface<Field> {};

// Checks the tie between field and label from both ends: the field must report exactly this label,
// and the label exactly this field. The buddy is how the toolkit itself links a label to the
// widget it stands for.
TEST_P(FieldTest, IsNamedAndLabelledByItsLabel) {
    TForm1& f = start();
    QWidget* field = GetParam().field(f);
    QLabel* label = f.*GetParam().label;
    QAccessibleInterface* a = accessible(field);
    EXPECT_EQ(label->buddy(), field);
    EXPECT_EQ(nameOf(a), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(a->role(), GetParam().role);
    EXPECT_EQ(related(a, QAccessible::Label), std::vector{accessible(label)});
    EXPECT_EQ(related(accessible(label), QAccessible::Labelled), std::vector{a});
    // What the window shows stays as it was.
    EXPECT_EQ(label->text(), QString::fromUtf8(GetParam().labelText));
    EXPECT_EQ(nameOf(accessible(label)), QString::fromUtf8(GetParam().labelText));
}

// The time picker is the odd one out: it has the role of a spin box, while the two text boxes are
// editable text.
INSTANTIATE_TEST_SUITE_P(
    Accessibility, FieldTest,
    ::testing::Values(Field{"Title", [](TForm1& f) -> QWidget* { return f.Edit1; }, &TForm1::Label1,
                            "标题", QAccessible::EditableText, "标题："},
                      Field{"Time", [](TForm1& f) -> QWidget* { return f.DateTimePicker1; },
                            &TForm1::Label2, "时间", QAccessible::SpinBox, "时间："},
                      Field{"Ring", [](TForm1& f) -> QWidget* { return f.Edit2; }, &TForm1::Label3,
                            "铃声", QAccessible::EditableText, "铃声："}),
    [](const auto& p) { return std::string(p.param.id); });

// The captions hold blanks for layout, such as "保  存", or just "...", which says nothing when read
// aloud. The accessible names differ from them, while the captions on screen must stay as they
// are.
TEST_F(AccessibilityTest, ButtonsAreNamedWithoutTheirLayoutBlanks) {
    TForm1& f = start();
    struct Button {
        QPushButton* button;
        const char* name;
        const char* caption;
    };
    for (const Button& b :
         {Button{f.Button1, "选择铃声文件", "..."}, Button{f.Button2, "保存", "保  存"},
          Button{f.Button3, "隐藏", "隐  藏"}}) {
        QAccessibleInterface* a = accessible(b.button);
        EXPECT_EQ(nameOf(a), QString::fromUtf8(b.name));
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
    }
}

struct Row {
    const char* name;
    TDateTime time;
    // Set directly in the table, whatever the time is, so that a case can pair "announced" with a
    // time still ahead.
    bool done;
    const char* description;
};

class ListItemTest : public AccessibilityTest, public ::testing::WithParamInterface<Row> {};

// The entry under test sits in row 1 behind another one, so a name or description taken from the
// wrong row would show. The description must also equal what the status panel shows after a click
// on the same row.
TEST_P(ListItemTest, IsNamedByItsTitleAndDescribedByItsStateAndTime) {
    writeSchedule({{"早会", at(9, 0)}, {"午间提醒", GetParam().time}});
    start();
    form->itms.mark(1, GetParam().done);
    QAccessibleInterface* a = item(1);
    EXPECT_EQ(a->role(), QAccessible::ListItem);
    EXPECT_EQ(nameOf(a), "午间提醒");
    EXPECT_EQ(descriptionOf(a), QString::fromUtf8(GetParam().description));
    EXPECT_EQ(descriptionOf(a), statusAfterClick(1));
    EXPECT_EQ(nameOf(item(0)), "早会");
}

// The clock stands at 12:00:00 on 2026-12-15. An entry for exactly that second already counts as
// past, and the announced flag outweighs the time: 13:00 is still ahead, yet a done entry reads as
// announced.
INSTANTIATE_TEST_SUITE_P(Accessibility, ListItemTest,
                         ::testing::Values(Row{"Ahead", FormFixture::at(13, 0), false,
                                               "状态:还未报时 2026-12-15 13:00:00"},
                                           Row{"Past", FormFixture::at(11, 59, 59), false,
                                               "状态:已经过去，没有报时 2026-12-15 11:59:59"},
                                           Row{"DueNow", FormFixture::at(12, 0), false,
                                               "状态:已经过去，没有报时 2026-12-15 12:00:00"},
                                           Row{"Announced", FormFixture::at(13, 0), true,
                                               "状态:已经报时 2026-12-15 13:00:00"}),
                         [](const auto& p) { return std::string(p.param.name); });

// The description is worked out when it is asked for. Nothing touches the entry or runs the timer
// here; moving the clock from 12:00:00 to 12:30:01 is enough to turn "ahead" into "past".
TEST_F(AccessibilityTest, AListItemsDescriptionFollowsTheClock) {
    writeSchedule({{"午间提醒", at(12, 30)}});
    start();
    EXPECT_EQ(descriptionOf(item(0)), "状态:还未报时 2026-12-15 12:30:00");
    clock.set(at(12, 30, 1));
    EXPECT_EQ(descriptionOf(item(0)), "状态:已经过去，没有报时 2026-12-15 12:30:00");
}

// Each change of an entry is told with the item's new description in place.
TEST_F(AccessibilityTest, AListItemTellsOfEachChangeOfItsEntry) {
    writeSchedule({{"早会", at(9, 0)}, {"午间提醒", at(13, 0)}});
    start();
    QAccessibleInterface* a = item(1);
    const auto lastDescription = [&] {
        const auto told = updatesOf(a, QAccessible::DescriptionChanged);
        // "(none)" tells a change that sent no event from one that sent an empty description.
        return told.empty() ? QString("(none)") : told.back().description;
    };

    // N3 marks the selected entry as announced and N7 takes the mark back. The mark has to be off
    // before the edit below, since a save in modify mode keeps it and the timer would then pass
    // the entry over.
    form->ListView1->setItemIndex(1);
    form->N3->trigger();
    EXPECT_EQ(lastDescription(), "状态:已经报时 2026-12-15 13:00:00");
    form->N7->trigger();
    EXPECT_EQ(lastDescription(), "状态:还未报时 2026-12-15 13:00:00");

    form->N1->trigger();
    form->Edit1->setText("午休");
    // Three seconds ahead of the clock: still pending right after the save, yet near enough for
    // the next timer tick to announce it without the clock being moved.
    form->DateTimePicker1->setDateTime(at(12, 0, 3));
    form->Button2->click();
    EXPECT_EQ(lastDescription(), "状态:还未报时 2026-12-15 12:00:03");
    const auto renamed = updatesOf(a, QAccessible::NameChanged);
    // One event for the whole sequence: marking and unmarking do not touch the title, so they must
    // not tell of a new name.
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed.back().name, "午休");

    form->Timer1Timer();
    EXPECT_TRUE(form->itms[1].done);
    EXPECT_EQ(lastDescription(), "状态:已经报时 2026-12-15 12:00:03");
    EXPECT_EQ(descriptionOf(a), lastDescription());
    // The neighbour's entry did not change, so no description event may come from its item.
    EXPECT_TRUE(updatesOf(item(0), QAccessible::DescriptionChanged).empty());
}

// A panel's name stays fixed while its text is given as the description, so a reader can tell
// which panel speaks. Before the first tick and the first click both descriptions are empty.
TEST_F(AccessibilityTest, StatusPanelsAreNamedAndDescribedByTheirTexts) {
    writeSchedule({{"午间提醒", at(13, 0)}});
    start();
    QAccessibleInterface* clockPanel = panelNamed("时间");
    QAccessibleInterface* statusPanel = panelNamed("状态");
    EXPECT_EQ(accessible(form->StatusBar1)->role(), QAccessible::StatusBar);
    EXPECT_EQ(clockPanel->role(), QAccessible::StaticText);
    EXPECT_EQ(statusPanel->role(), QAccessible::StaticText);
    EXPECT_TRUE(descriptionOf(clockPanel).isEmpty());
    EXPECT_TRUE(descriptionOf(statusPanel).isEmpty());

    // The clock shows while the window does.
    showForm();
    form->Timer1Timer();
    EXPECT_EQ(panel(0), "12:00:00");
    EXPECT_EQ(descriptionOf(clockPanel), "12:00:00");
    EXPECT_EQ(nameOf(clockPanel), "时间");
    statusAfterClick(0);
    // Unlike a list item's description, the panel's keeps the two leading blanks of the text it
    // shows.
    EXPECT_EQ(descriptionOf(statusPanel), "  状态:还未报时 2026-12-15 13:00:00");
    EXPECT_EQ(nameOf(statusPanel), "状态");
}

// An event goes with a new text, not with each refresh. Three ticks at 12:00:00, 12:00:00 and
// 12:00:01 give two clock events, and two clicks on the same row give one status event.
TEST_F(AccessibilityTest, AStatusPanelAnnouncesEachNewTextOnce) {
    writeSchedule({{"午间提醒", at(13, 0)}});
    start();
    QAccessibleInterface* clockPanel = panelNamed("时间");
    QAccessibleInterface* statusPanel = panelNamed("状态");

    showForm();
    form->Timer1Timer();
    form->Timer1Timer();
    clock.advanceSeconds(1);
    form->Timer1Timer();
    statusAfterClick(0);
    statusAfterClick(0);

    std::vector<QString> told;
    for (const Update& u : updatesOf(clockPanel, QAccessible::DescriptionChanged)) {
        told.push_back(u.description);
    }
    EXPECT_EQ(told, (std::vector<QString>{"12:00:00", "12:00:01"}));
    const auto status = updatesOf(statusPanel, QAccessible::DescriptionChanged);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].description, "  状态:还未报时 2026-12-15 13:00:00");
    EXPECT_EQ(status[0].name, "状态");
}

// With the tooltip empty, the icon's title has to come from the application's name, so that name
// is checked along with the window's title and accessible name.
TEST_F(AccessibilityTest, TheTrayIconIsTitledByTheApplicationsNameWithoutATooltip) {
    TForm1& f = start();
    // A StatusNotifierItem tray reads the icon's title from the application's name.
    EXPECT_EQ(QCoreApplication::applicationName(), "Velmora");
    EXPECT_TRUE(f.RxTrayIcon1->toolTip().isEmpty());
    EXPECT_EQ(f.windowTitle(), "Velmora");
    EXPECT_EQ(nameOf(accessible(&f)), "Velmora");
}

} // namespace
