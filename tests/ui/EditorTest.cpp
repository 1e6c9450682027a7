/*
 * Drives the form's schedule editor through its own controls and compares the entries in memory,
 * the list rows and the records in the saved file. A schedule is written before start(), which
 * loads it. In add mode (`isnew` true) a save appends an entry; after modifyRow it overwrites the
 * entry that `curidx` names, which is why many cases check both fields. Whatever answers a message
 * box or file dialog must exist before the click that opens it, because the box holds up the code
 * behind that click.
 */
#include "tests/support/FileBytes.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/MouseClick.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SpinUntil.h"
#include "tests/support/StoredRecords.h"
#include "tests/support/Unprivileged.h"
#include "tests/ui/FormFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Repeats whole pieces, so a multi-byte character is never split; zero times gives an empty
// string.
std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// The GBK bytes of the Chinese texts the cases use.
const std::string Zhong = "\xD6\xD3";                         // 钟
const std::string Ling = "\xC1\xE5";                          // 铃
const std::string LongPathTitle = "\xB3\xA4\xC2\xB7\xBE\xB6"; // 长路径

class EditorTest : public FormFixture {
protected:
    // The day the clock stands on, at 00:00.
    const TDateTime Today = dateOf(at(0, 0));

    // Fills the two text boxes and leaves the time picker alone, so a save takes whatever time the
    // picker holds.
    void type(const QString& title, const QString& ring) {
        form->Edit1->setText(title);
        form->Edit2->setText(ring);
    }
    void save() { form->Button2->click(); }
    // The row must be selected before N1 is triggered: N1 loads the selected row into the editor,
    // and with no selection it just sets `curidx` to -1.
    void modifyRow(int row) {
        form->ListView1->setItemIndex(row);
        form->N1->trigger();
    }
    // Deleting asks for confirmation, so the answer is set up first and lasts until the trigger
    // returns.
    void deleteRow(int row) {
        ModalAnswerer yes({QMessageBox::Yes});
        form->ListView1->setItemIndex(row);
        form->N2->trigger();
    }
    // Each entry's memory image, to see that nothing in it changed.
    std::vector<std::string> images() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < form->itms.size(); ++i) {
            out.push_back(imageOf(form->itms[i]));
        }
        return out;
    }
};

// Paths over the 255-byte limit once encoded: 1 + 255 = 256 bytes, just one too many, and below it
// 2 + 149 × 2 = 300 bytes, as 铃 takes two bytes in GBK.
const std::string path256 = "/" + std::string(255, 'p');
const std::string path300 = "/a" + repeat("铃", 149);

struct Incomplete {
    const char* name;
    const char* title;
    const char* ring;
    bool modifying; // in modify mode over a saved schedule, else in add mode with none
    // The message for an empty box, which most cases expect; only the cases with an overlong path
    // name another.
    const char* says = "请输入完整信息";
};

class CompletenessTest : public EditorTest, public ::testing::WithParamInterface<Incomplete> {};

// A refused save must leave no trace. File, entries, boxes, picker and mode are recorded just
// before the save and compared after it, so the user can complete the input and save again in the
// same mode.
TEST_P(CompletenessTest, AnEmptyTitleOrPathShowsOneBoxAndChangesNothing) {
    const Incomplete& c = GetParam();
    if (c.modifying) {
        writeSchedule({{"早", at(8, 0)}, {"晚", at(20, 0)}});
    }
    start();
    if (c.modifying) {
        modifyRow(1);
    }
    type(QString::fromUtf8(c.title), QString::fromUtf8(c.ring));
    // Moves the picker by hand, so that a refused save that set it back would be noticed.
    form->DateTimePicker1->setTime(QTime(14, 30));
    const bool existed = std::filesystem::exists(bsdat());
    const std::string before = existed ? readBytes(bsdat()) : std::string();
    const std::vector<std::string> entries = images();
    const TDateTime picked = form->DateTimePicker1->dateTime();
    const bool isnew = form->isnew;
    const std::int32_t curidx = form->curidx;

    ModalAnswerer boxes({QMessageBox::Ok});
    save();

    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].title, "提示");
    EXPECT_EQ(boxes.seen()[0].text, QString::fromUtf8(c.says));
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Information);
    // Where no schedule existed, the refused save must not create one either.
    EXPECT_EQ(std::filesystem::exists(bsdat()), existed);
    if (existed) {
        EXPECT_EQ(readBytes(bsdat()), before);
    }
    EXPECT_EQ(images(), entries);
    EXPECT_EQ(form->rows().rowCount(), static_cast<int>(entries.size()));
    EXPECT_EQ(form->Edit1->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(form->Edit2->text(), QString::fromUtf8(c.ring));
    EXPECT_DOUBLE_EQ(form->DateTimePicker1->dateTime(), picked);
    EXPECT_EQ(form->isnew, isnew);
    EXPECT_EQ(form->curidx, curidx);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, CompletenessTest,
    ::testing::Values(Incomplete{"BothEmptyAdding", "", "", false},
                      Incomplete{"TitleEmptyAdding", "", "/tones/bell.wav", false},
                      Incomplete{"PathEmptyAdding", "喝水", "", false},
                      Incomplete{"BothEmptyModifying", "", "", true},
                      Incomplete{"TitleEmptyModifying", "", "/tones/bell.wav", true},
                      Incomplete{"PathEmptyModifying", "喝水", "", true},
                      // A path cut to its field would name another file.
                      Incomplete{"PathOf256BytesAdding", "喝水", path256.c_str(), false,
                                 "铃声文件的路径太长（最多 255 字节）"},
                      Incomplete{"PathOf300BytesModifying", "喝水", path300.c_str(), true,
                                 "铃声文件的路径太长（最多 255 字节）"}),
    [](const auto& p) { return std::string(p.param.name); });

// Only an empty text counts as missing. Blanks are accepted without a box and stored as typed, not
// trimmed.
TEST_F(EditorTest, BlanksCountAsFilled) {
    ModalAnswerer boxes({});
    start();
    type("  ", " ");
    save();
    EXPECT_TRUE(boxes.seen().empty());
    ASSERT_EQ(form->itms.size(), 1u);
    EXPECT_EQ(form->itms[0].title.view(), "  ");
    EXPECT_EQ(form->itms[0].ring.view(), " ");
    EXPECT_EQ(storedTitles(bsdat()), std::vector<std::string>{"  "});
}

struct Cut {
    const char* name;
    std::string title; // typed, UTF-8
    std::string ring;  // typed, UTF-8
    // The stored texts are bytes in the schedule's own encoding, so Chinese characters are given
    // as their two-byte codes, not as UTF-8.
    std::string storedTitle;
    std::string storedRing;
};

// Each text is tried in both modes, since adding and modifying must cut alike: five cases give ten
// tests.
class CutTest : public EditorTest,
                public ::testing::WithParamInterface<std::tuple<Cut, bool /*modifying*/>> {};

TEST_P(CutTest, TitlesLoseWholeCharactersAndTextsThatFitAreKept) {
    const auto& [c, modifying] = GetParam();
    if (modifying) {
        // The old entry has another title and path, so leftovers of it in the fields would show.
        writeSchedule({{"旧的", at(8, 0), "/old/tone.wav"}});
    }
    start();
    if (modifying) {
        modifyRow(0);
    }
    type(QString::fromStdString(c.title), QString::fromStdString(c.ring));
    save();

    ASSERT_EQ(form->itms.size(), 1u);
    const TItm& it = form->itms[0];
    EXPECT_EQ(it.title.view(), c.storedTitle);
    EXPECT_EQ(it.ring.view(), c.storedRing);
    const std::vector<StoredRecord> file = storedRecords(bsdat());
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].title, c.storedTitle);
    EXPECT_EQ(file[0].ring, c.storedRing);
    // The file holds the time as an offset in days from the start of the clock's day: an entry for
    // 08:00 today is stored as 8/24, about 0.333.
    EXPECT_DOUBLE_EQ(file[0].stored, it.time - Today);
    EXPECT_EQ(file[0].done, 0);
}

// One letter and 25 two-byte characters make 51 bytes, one over the title's 50. The cut falls
// inside the last character, so all of it goes and 49 bytes stay. The path below has 2 + 126 × 2 +
// 1 = 255 bytes, exactly the longest that fits.
const std::string letterAnd25 = "a" + repeat("钟", 25);
const std::string path255 = "/a" + repeat("铃", 126) + "p";

// The emoji case has 48 letters and a character of four bytes in GB18030, 52 bytes in all. Two of
// its bytes would still fit, but it is dropped whole and 48 bytes stay.
INSTANTIATE_TEST_SUITE_P(
    Editor, CutTest,
    ::testing::Combine(
        ::testing::Values(Cut{"FiftyOneLetters", std::string(51, 't'), "/tones/bell.wav",
                              std::string(50, 't'), "/tones/bell.wav"},
                          Cut{"TwentyFiveCharactersFitExactly", repeat("钟", 25), "/tones/bell.wav",
                              repeat(Zhong, 25), "/tones/bell.wav"},
                          Cut{"LetterAndTwentyFiveCharactersDropTheLast", letterAnd25,
                              "/tones/bell.wav", "a" + repeat(Zhong, 24), "/tones/bell.wav"},
                          Cut{"FourByteCharacterAcrossTheEnd", std::string(48, 't') + "😀",
                              "/tones/bell.wav", std::string(48, 't'), "/tones/bell.wav"},
                          Cut{"PathOf255BytesFits", "长路径", path255, LongPathTitle,
                              "/a" + repeat(Ling, 126) + "p"}),
        ::testing::Bool()),
    [](const auto& p) {
        // The mode is part of the name because test names within a suite must differ.
        return std::string(std::get<0>(p.param).name) +
               (std::get<1>(p.param) ? "Modifying" : "Adding");
    });

struct Picked {
    const char* name;
    QTime time;
    RowImage image;
};

class AddedRowImageTest : public EditorTest, public ::testing::WithParamInterface<Picked> {};

// The row's image follows from the time alone: an entry added for a time gone by gets the "past"
// image although its announced flag is still false.
TEST_P(AddedRowImageTest, FollowsThePickedTimeAndTheEntryIsNotAnnounced) {
    start();
    form->DateTimePicker1->setTime(GetParam().time);
    type("喝水", "/tones/bell.wav");
    save();
    ASSERT_EQ(form->itms.size(), 1u);
    EXPECT_EQ(image(0), GetParam().image);
    EXPECT_FALSE(form->itms[0].done);
    EXPECT_EQ(caption(0), "喝水");
}

// The clock stands at 12:00, and "Now" is the boundary: a time equal to the clock's counts as
// past.
INSTANTIATE_TEST_SUITE_P(Editor, AddedRowImageTest,
                         ::testing::Values(Picked{"Earlier", QTime(11, 0), ImagePast},
                                           Picked{"Now", QTime(12, 0), ImagePast},
                                           Picked{"Later", QTime(13, 0), ImagePending}),
                         [](const auto& p) { return std::string(p.param.name); });

struct Saving {
    const char* name;
    int existing;  // entries in the schedule at start
    int modifyRow; // -1: add
    int curidx;    // afterwards
};

class AfterSaveTest : public EditorTest, public ::testing::WithParamInterface<Saving> {};

// After a save `curidx` names the entry just written: the old entry count for an added one (2
// behind two entries) or the modified row itself. The picker keeps its time while the text boxes
// are emptied.
TEST_P(AfterSaveTest, EmptiesTheBoxesKeepsThePickerAndReturnsToAddMode) {
    const Saving& c = GetParam();
    std::vector<Entry> entries;
    for (int i = 0; i < c.existing; ++i) {
        entries.push_back({"条目", at(8 + i, 0)});
    }
    writeSchedule(entries);
    start();
    if (c.modifyRow >= 0) {
        modifyRow(c.modifyRow);
    }
    type("开会", "/tones/meeting.mp3");
    form->DateTimePicker1->setTime(QTime(14, 30, 15));
    // Read back from the picker instead of being worked out, because the picker also holds a date,
    // and the saved entry must carry both.
    const TDateTime picked = form->DateTimePicker1->dateTime();
    save();

    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_TRUE(form->Edit2->text().isEmpty());
    EXPECT_DOUBLE_EQ(form->DateTimePicker1->dateTime(), picked);
    EXPECT_TRUE(form->isnew);
    EXPECT_EQ(form->curidx, c.curidx);
    EXPECT_EQ(form->itms[static_cast<std::size_t>(c.curidx)].title.text(), ansi::fromUtf8("开会"));
    EXPECT_DOUBLE_EQ(form->itms[static_cast<std::size_t>(c.curidx)].time, picked);
}

INSTANTIATE_TEST_SUITE_P(Editor, AfterSaveTest,
                         ::testing::Values(Saving{"AddToNone", 0, -1, 0},
                                           Saving{"AddBehindTwo", 2, -1, 2},
                                           Saving{"ModifyFirst", 3, 0, 0},
                                           Saving{"ModifyMiddle", 3, 1, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// The picker's fields, as its text line shows them, "hh:mm:ss".
struct Field {
    const char* name;
    int first; // the place of its first digit in the text
};
// Each field takes two digits and a colon, so the places are 0, 3 and 6 in "hh:mm:ss".
const Field Hours{"hours", 0};
const Field Minutes{"minutes", 3};
const Field Seconds{"seconds", 6};

// Works the time picker with real mouse and key events, which need a shown, active window. Each
// test therefore calls showActive() after start().
class PickerTest : public EditorTest {
protected:
    // Shows the window, active, with the focus in the title box.
    void showActive() {
        showForm();
        form->activateWindow();
        // Activation comes from the window system with a delay. Key events are sent to the focus
        // widget, so go on only once the window is active.
        spinUntil([&] { return QApplication::activeWindow() == form.get(); });
        form->Edit1->setFocus(Qt::OtherFocusReason);
    }
    // The picker's inner text line is not a member of the form, so it is looked up among the
    // picker's children.
    QLineEdit* line() { return form->DateTimePicker1->findChild<QLineEdit*>(); }
    // A point of the text line between the two digits of a field.
    QPoint inside(const Field& f) {
        const int y = line()->height() / 2;
        // Looks for the point by trying each x from the left, as the digits' places depend on font
        // and style. For the minutes, whose first digit is at 3, it wants cursor position 4, the
        // gap between the two digits.
        for (int x = 0; x < line()->width(); ++x) {
            if (line()->cursorPositionAt({x, y}) == f.first + 1) {
                return {x, y};
            }
        }
        ADD_FAILURE() << "no point of the picker's line lies inside its " << f.name;
        return {};
    }
    void typeKeys(const char* keys) {
        for (const char* k = keys; *k; ++k) {
            // The focus widget is asked for anew at each key, as real typing would go, should a
            // key move the focus.
            QTest::keyClick(QApplication::focusWidget(), *k);
        }
    }
};

// One click on a field selects it and the digits typed replace it, whatever
// field the cursor was in before; the picker keeps the date it holds.
TEST_F(PickerTest, AClickOnAFieldSelectsItAndTheDigitsTypedReplaceIt) {
    // Dated a day ahead, so that an edit of the time that fell back to today's date would be
    // caught.
    writeSchedule({{"明天", at(6, 0) + 1}});
    start();
    showActive();
    modifyRow(0);
    ASSERT_EQ(form->DateTimePicker1->time(), QTime(6, 0));
    // Taken out of order: the hours are clicked while the cursor is still in the seconds, so the
    // click has to bring it back.
    for (const auto& [field, digits] :
         {std::pair{Seconds, "09"}, std::pair{Hours, "07"}, std::pair{Minutes, "08"}}) {
        clickAt(line(), inside(field));
        // Though the click lands on the inner line, the focus is reported for the picker itself.
        EXPECT_EQ(QApplication::focusWidget(), form->DateTimePicker1) << field.name;
        EXPECT_EQ(line()->selectedText(), line()->text().mid(field.first, 2)) << field.name;
        typeKeys(digits);
    }
    EXPECT_EQ(form->DateTimePicker1->time(), QTime(7, 8, 9));
    EXPECT_DOUBLE_EQ(form->DateTimePicker1->dateTime(), at(7, 8, 9) + 1);

    type("明天", "/tones/bell.wav");
    save();
    const std::vector<StoredRecord> file = storedRecords(bsdat());
    ASSERT_EQ(file.size(), 1u);
    // One day plus 07:08:09, which is 25689 seconds of 86400, so about 1.2973.
    EXPECT_NEAR(file[0].stored, 1 + (7 * 3600 + 8 * 60 + 9) / SecsPerDay, 1e-9);
}

// By keyboard alone: Tab reaches the picker's hours, two digits fill each
// field and move on to the next, and Tab leaves it.
TEST_F(PickerTest, TheKeyboardAloneFillsItFieldByField) {
    start();
    showActive();
    QTest::keyClick(form->Edit1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->DateTimePicker1);
    // Six digits without colons: the cursor has to move on from hours to minutes to seconds by
    // itself, or the later digits would land in the wrong field.
    typeKeys("101112");
    EXPECT_EQ(form->DateTimePicker1->time(), QTime(10, 11, 12));
    QTest::keyClick(form->DateTimePicker1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Edit2);
    EXPECT_DOUBLE_EQ(form->DateTimePicker1->dateTime(), at(10, 11, 12));
}

// The picker shows a time but also carries a hidden date. Adding leaves that date alone, "修改" sets
// it to the entry's, and it then stays for the entries added afterwards.
TEST_F(EditorTest, OnlyModifyMovesThePickersDate) {
    // Written as a raw record: an offset of 1.25 days means 06:00 tomorrow.
    writeBytes(bsdat(), RecordBytes()
                            .title(ansi::fromUtf8("明天").bytes())
                            .stored(1.25)
                            .ring("/tones/bell.wav")
                            .str());
    start();
    const TDateTime tomorrowSix = Today + 1.25;
    ASSERT_DOUBLE_EQ(form->itms[0].time, tomorrowSix);
    EXPECT_DOUBLE_EQ(dateOf(form->DateTimePicker1->dateTime()), Today);

    type("今天", "/tones/bell.wav");
    save();
    EXPECT_DOUBLE_EQ(dateOf(form->DateTimePicker1->dateTime()), Today);

    modifyRow(0);
    EXPECT_DOUBLE_EQ(form->DateTimePicker1->dateTime(), tomorrowSix);
    EXPECT_EQ(form->DateTimePicker1->time(), QTime(6, 0));

    // This save still modifies row 0 and returns to add mode. The next one appends, with
    // tomorrow's date left in the picker, so 07:00 becomes Today + 1 + 7/24.
    type("后来", "/tones/bell.wav");
    save();
    type("也是明天", "/tones/bell.wav");
    form->DateTimePicker1->setTime(QTime(7, 0));
    save();
    ASSERT_EQ(form->itms.size(), 3u);
    EXPECT_DOUBLE_EQ(form->itms[2].time, Today + 1 + 7.0 / 24);
    // A difference of up to one millisecond is let pass, as the stored time is a floating-point
    // count of days.
    EXPECT_NEAR(storedRecords(bsdat())[2].stored, 1 + 7.0 / 24, 1.0 / MSecsPerDay);
}

// Image and flag go separate ways: moving an announced entry to 13:00 gives it the pending image
// again, while the flag stays set.
TEST_F(EditorTest, ModifyKeepsTheAnnouncedFlag) {
    writeSchedule({{"喝水", at(12, 0, 3)}});
    start();
    // The entry lies three seconds ahead of the clock, and this one tick already announces it.
    form->Timer1Timer();
    ASSERT_TRUE(form->itms[0].done);
    ASSERT_EQ(image(0), ImagePast);

    modifyRow(0);
    form->DateTimePicker1->setTime(QTime(13, 0));
    save();
    EXPECT_EQ(image(0), ImagePending);
    EXPECT_TRUE(form->itms[0].done);
    EXPECT_DOUBLE_EQ(form->itms[0].time, at(13, 0));

    showForm();
    clickAt(form->ListView1->viewport(), rowCentre(0));
    EXPECT_EQ(panel(1), "  状态:已经报时 2026-12-15 13:00:00");

    clock.set(at(13, 0));
    form->Timer1Timer();
    // Still just the first chime's calls: at 13:00 the timer passes the entry over, because its
    // flag survived the edit.
    EXPECT_EQ(player->calls, (std::vector<std::string>{"Open /tones/bell.wav", "Play"}));
}

// A click on another row while modifying changes `curidx` but does not reload the editor. The save
// then overwrites row 2 with the typed texts and with 08:00, the time loaded from row 0.
TEST_F(EditorTest, ASaveWritesTheRowClickedLastNotTheRowLoaded) {
    writeSchedule({{"甲", at(8, 0)}, {"乙", at(9, 0)}, {"丙", at(13, 0)}});
    start();
    showForm();
    modifyRow(0);
    const std::string first = imageOf(form->itms[0]);
    clickAt(form->ListView1->viewport(), rowCentre(2));
    ASSERT_EQ(form->curidx, 2);
    type("新", "/tones/new.wav");
    save();

    EXPECT_EQ(form->itms[2].title.text(), ansi::fromUtf8("新"));
    EXPECT_DOUBLE_EQ(form->itms[2].time, at(8, 0));
    EXPECT_EQ(caption(2), "新");
    // Row 2 was pending at 13:00; with 08:00 taken over it lies before the clock's 12:00.
    EXPECT_EQ(image(2), ImagePast);
    EXPECT_EQ(imageOf(form->itms[0]), first);
    EXPECT_EQ(caption(0), "甲");
    EXPECT_EQ(storedTitles(bsdat()),
              (std::vector<std::string>{ansi::fromUtf8("甲").bytes(), ansi::fromUtf8("乙").bytes(),
                                        ansi::fromUtf8("新").bytes()}));
}

// The form goes into modify mode with no current row: boxes and picker keep what was there before.
// LostRowTest shows what a save then does.
TEST_F(EditorTest, ModifyWithNoRowSelectedOnlySetsTheCurrentRow) {
    writeSchedule({{"甲", at(8, 0)}, {"乙", at(9, 0)}});
    start();
    modifyRow(1);
    // Differs from the 09:00 loaded with row 1, so a second load would be seen in the picker.
    form->DateTimePicker1->setTime(QTime(10, 0));
    const TDateTime picked = form->DateTimePicker1->dateTime();
    form->ListView1->setItemIndex(-1);
    form->N1->trigger();

    EXPECT_EQ(form->curidx, -1);
    EXPECT_FALSE(form->isnew);
    EXPECT_EQ(form->Edit1->text(), "乙");
    EXPECT_EQ(form->Edit2->text(), "/tones/bell.wav");
    EXPECT_DOUBLE_EQ(form->DateTimePicker1->dateTime(), picked);
}

// How a modify save loses the row it was loaded from.
enum class Loss { ModifyWithNoRowSelected, ClickOnEmptySpace, RowDeleted };

class LostRowTest : public EditorTest, public ::testing::WithParamInterface<Loss> {
protected:
    // Needs row 2 loaded for modifying. The first two ways clear the selection and stay in modify
    // mode; the third deletes the very entry being modified.
    void lose() {
        switch (GetParam()) {
        case Loss::ModifyWithNoRowSelected:
            form->ListView1->setItemIndex(-1);
            form->N1->trigger();
            break;
        case Loss::ClickOnEmptySpace:
            clickAt(form->ListView1->viewport(), emptySpot());
            break;
        case Loss::RowDeleted:
            deleteRow(2);
            break;
        }
    }
};

// A modify save whose row is gone keeps what was typed as a new entry.
TEST_P(LostRowTest, AModifySaveWithoutItsRowAddsANewEntry) {
    writeSchedule({{"甲", at(8, 0)}, {"乙", at(9, 0)}, {"丙", at(10, 0)}});
    start();
    showForm();
    modifyRow(2);
    lose();
    // Without a selection `curidx` is -1 and modify mode goes on. After the deletion `curidx`
    // stays 2, now one past the two entries left, and the form is back in add mode.
    ASSERT_EQ(form->curidx, GetParam() == Loss::RowDeleted ? 2 : -1);
    ASSERT_EQ(form->isnew, GetParam() == Loss::RowDeleted);
    // Taken after the row is lost, so it holds three entries, or two after a deletion.
    const std::vector<std::string> before = images();

    type("补", "/tones/extra.wav");
    form->DateTimePicker1->setTime(QTime(15, 0));
    save();

    ASSERT_EQ(form->itms.size(), before.size() + 1);
    std::vector<std::string> after = images();
    // Without the new entry at the end, the rest must match the earlier images byte for byte.
    after.pop_back();
    EXPECT_EQ(after, before);
    const std::size_t added = before.size();
    EXPECT_EQ(form->itms[added].title.text(), ansi::fromUtf8("补"));
    EXPECT_DOUBLE_EQ(form->itms[added].time, at(15, 0));
    EXPECT_FALSE(form->itms[added].done);
    EXPECT_EQ(form->rows().rowCount(), static_cast<int>(added + 1));
    EXPECT_EQ(caption(static_cast<int>(added)), "补");
    EXPECT_EQ(image(static_cast<int>(added)), ImagePending);
    EXPECT_EQ(form->curidx, static_cast<std::int32_t>(added));
    EXPECT_TRUE(form->isnew);
    EXPECT_EQ(storedTitles(bsdat()).back(), ansi::fromUtf8("补").bytes());
}

INSTANTIATE_TEST_SUITE_P(Editor, LostRowTest,
                         ::testing::Values(Loss::ModifyWithNoRowSelected, Loss::ClickOnEmptySpace,
                                           Loss::RowDeleted),
                         [](const auto& p) {
                             switch (p.param) {
                             case Loss::ModifyWithNoRowSelected:
                                 return "ModifyWithNoRowSelected";
                             case Loss::ClickOnEmptySpace:
                                 return "ClickOnEmptySpace";
                             case Loss::RowDeleted:
                                 return "RowDeleted";
                             }
                             // The switch handles each enumerator, but the function still needs a
                             // value to return after it.
                             return "";
                         });

// "修改" on a middle entry, then a carried-out "删除": `curidx` now names the
// entry that followed, and the editor adds instead of overwriting it. A
// deletion that is not carried out leaves modify mode alone.
TEST_F(EditorTest, DeletingTheEntryBeingModifiedLeavesItsNeighbourAlone) {
    writeSchedule({{"甲", at(8, 0)}, {"乙", at(9, 0)}, {"丙", at(10, 0)}});
    start();
    modifyRow(1);
    {
        // The answer "No" lives in a block of its own, so it is gone before deleteRow sets up its
        // "Yes".
        ModalAnswerer no({QMessageBox::No});
        form->ListView1->setItemIndex(1);
        form->N2->trigger();
    }
    EXPECT_FALSE(form->isnew);
    deleteRow(1);
    EXPECT_EQ(form->curidx, 1);
    EXPECT_TRUE(form->isnew);
    // `curidx` is still 1, but the entry there is now 丙. Its image is taken here, after the
    // deletion, to show that the save leaves it alone.
    const std::string neighbour = imageOf(form->itms[1]);

    type("乙改", "/tones/b.wav");
    save();

    // Two entries are left after the deletion, and the save appends a third.
    ASSERT_EQ(form->itms.size(), 3u);
    EXPECT_EQ(imageOf(form->itms[1]), neighbour);
    EXPECT_EQ(storedTitles(bsdat()),
              (std::vector<std::string>{ansi::fromUtf8("甲").bytes(), ansi::fromUtf8("丙").bytes(),
                                        ansi::fromUtf8("乙改").bytes()}));
    EXPECT_EQ(form->curidx, 2);
}

class FailingSaveTest : public EditorTest, public ::testing::WithParamInterface<bool> {};

// When the file cannot be written, the change stays in memory and in the list and the boxes are
// emptied, but the mode does not fall back to adding. The next save that succeeds therefore writes
// both the earlier change and its own.
TEST_P(FailingSaveTest, KeepsTheChangeShowsTheErrorAndKeepsTheMode) {
    const bool modifying = GetParam();
    writeSchedule({{"早", at(8, 0)}});
    start();
    if (modifying) {
        modifyRow(0);
    }
    type("改", "/tones/new.wav");
    chmod(bsdat().c_str(), 0444);
    const std::string before = readBytes(bsdat());
    ModalAnswerer boxes({QMessageBox::Ok});
    {
        // Permission bits do not hold back root, so the save runs under Unprivileged. The block
        // ends before the checks, and before the chmod that makes the file writable again.
        Unprivileged asNobody(tmp.path().string());
        save();
    }

    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "文件存取错误.");
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.seen()[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(readBytes(bsdat()), before);
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_TRUE(form->Edit2->text().isEmpty());
    // The place of the changed entry: 0 when the single entry is modified, 1 when one is added
    // behind it.
    const std::size_t changed = modifying ? 0 : 1;
    ASSERT_EQ(form->itms.size(), changed + 1);
    EXPECT_EQ(form->itms[changed].title.text(), ansi::fromUtf8("改"));
    EXPECT_EQ(caption(static_cast<int>(changed)), "改");
    EXPECT_EQ(form->curidx, static_cast<std::int32_t>(changed));
    EXPECT_EQ(form->isnew, !modifying);

    // Once the file may be written, the next save still goes where the failed one went.
    chmod(bsdat().c_str(), 0644);
    type("再改", "/tones/new.wav");
    save();
    // Modifying overwrites entry 0 again, so one entry remains. Adding appends once more and makes
    // three.
    EXPECT_EQ(form->itms.size(), changed + (modifying ? 1 : 2));
    // For an added entry, place 1 holds "改" from the failed save, which reaches the file only now;
    // "再改" lies behind it.
    EXPECT_EQ(storedTitles(bsdat())[changed], ansi::fromUtf8(modifying ? "再改" : "改").bytes());
}

INSTANTIATE_TEST_SUITE_P(Editor, FailingSaveTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Modifying" : "Adding"; });

// A schedule its user may read but not write starts as any other: no box,
// its rows, its chimes. Only a save fails, with its error box, and the file
// stays as it was.
TEST_F(EditorTest, AReadOnlyScheduleLoadsAndChimesAndOnlyItsSaveFails) {
    writeSchedule({{"喝水", at(12, 0, 3)}, {"晚", at(20, 0)}});
    chmod(bsdat().c_str(), 0444);
    const std::string before = readBytes(bsdat());
    // Has an answer to spare: a second box would be answered too and then show up in the count of
    // boxes seen.
    ModalAnswerer boxes({QMessageBox::Ok, QMessageBox::Ok});
    // In force to the end of the test, so loading and the chime run without write permission too,
    // not just the save.
    Unprivileged asNobody(tmp.path().string());
    TForm1& f = start();
    EXPECT_TRUE(boxes.seen().empty());
    ASSERT_EQ(f.rows().rowCount(), 2);
    EXPECT_EQ(caption(0), "喝水");
    EXPECT_EQ(caption(1), "晚");

    f.Timer1Timer();
    EXPECT_EQ(player->calls, (std::vector<std::string>{"Open /tones/bell.wav", "Play"}));
    EXPECT_EQ(f.windowTitle(), "喝水");
    EXPECT_TRUE(f.itms[0].done);

    type("改", "/tones/new.wav");
    save();
    // This count covers the whole test, so it also shows that announcing the entry brought up no
    // box.
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].text, "文件存取错误.");
    EXPECT_EQ(readBytes(bsdat()), before);
}

struct Choice {
    const char* name;
    const char* file;
    bool exists;
};

class ChooserTest : public EditorTest {
protected:
    // Makes the folder on demand under the test's temporary directory; create_directory raises no
    // error if it is already there. The file itself is not created.
    QString inTones(const char* name) {
        std::filesystem::create_directory(tmp.path() / "tones");
        return QString::fromStdString((tmp.path() / "tones").string()) + "/" +
               QString::fromUtf8(name);
    }
};

class ChosenFileTest : public ChooserTest, public ::testing::WithParamInterface<Choice> {};

// The chosen path goes into the ring box whether or not the file exists, and the title box stays
// empty.
TEST_P(ChosenFileTest, ConfirmingPutsTheFullPathIntoTheRingBox) {
    start();
    const QString path = inTones(GetParam().file);
    if (GetParam().exists) {
        // The file just has to exist; its content is a stub that is not played here.
        std::ofstream(path.toStdString()) << "RIFF";
    }
    FileDialogAnswerer chooser({path});
    form->Button1->click();
    ASSERT_EQ(chooser.offered().size(), 1u);
    EXPECT_EQ(form->Edit2->text(), path);
    EXPECT_TRUE(form->Edit1->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Editor, ChosenFileTest,
                         ::testing::Values(Choice{"ExistingFile", "bell.wav", true},
                                           Choice{"MissingFile", "没有的铃声.mp3", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ChooserTest, CancellingLeavesTheRingBox) {
    start();
    form->Edit2->setText("/tones/keep.wav");
    // A null string as the answer stands for cancelling the dialog.
    FileDialogAnswerer chooser({QString()});
    form->Button1->click();
    ASSERT_EQ(chooser.offered().size(), 1u);
    EXPECT_EQ(form->Edit2->text(), "/tones/keep.wav");
}

// The second dialog must offer the path although the ring box was cleared in between, so it cannot
// have come from the box. Cancelling that dialog leaves the box empty.
TEST_F(ChooserTest, OffersTheLastChosenPathTheNextTime) {
    start();
    const QString path = inTones("闹钟.wma");
    FileDialogAnswerer chooser({path, QString()});
    form->Button1->click();
    form->Edit2->clear();
    form->Button1->click();
    ASSERT_EQ(chooser.offered().size(), 2u);
    EXPECT_EQ(chooser.offered()[1], QStringList{path});
    EXPECT_TRUE(form->Edit2->text().isEmpty());
}

} // namespace
