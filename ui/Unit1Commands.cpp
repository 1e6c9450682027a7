// The entry editor and the commands on list rows.
#include "ui/Unit1.h"

#include "core/RowStatus.h"
#include "ui/AnsiQt.h"
#include "ui/korbDialogs.h"

void TForm1::Button2Click() {
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty()) {
        infobox(ansi::fromUtf8("请输入完整信息"));
        return;
    }
    // A title too long for its field loses whole characters from its end; a
    // path that long would name another file, so it is not saved at all.
    const AnsiString title(ansi::cut(toAnsi(Edit1->text()), decltype(TItm::title)::capacity));
    const AnsiString ring = toAnsi(Edit2->text());
    if (ring.size() > decltype(TItm::ring)::capacity) {
        infobox(ansi::fromUtf8("铃声文件的路径太长（最多 255 字节）"));
        return;
    }
    const TDateTime time = DateTimePicker1->dateTime();
    // A modify save whose row has gone (no row selected, or the row deleted)
    // keeps what was typed as a new entry.
    const bool modify = !isnew && curidx >= 0 && static_cast<std::size_t>(curidx) < itms.size();
    if (modify) {
        itms.replace(static_cast<std::size_t>(curidx), title, time, ring);
    } else {
        curidx = static_cast<std::int32_t>(itms.append(title, time, ring));
    }
    Edit1->clear();
    Edit2->clear();
    sv();
    isnew = true;
}

void TForm1::N1Click() {
    if (!takeSelectedRow()) {
        return;
    }
    isnew = false;
    const TItm& it = itms[static_cast<std::size_t>(curidx)];
    Edit1->setText(fromAnsi(it.title.text()));
    Edit2->setText(fromAnsi(it.ring.text()));
    DateTimePicker1->setDateTime(it.time);
}

void TForm1::Button1Click() {
    QFileDialog* chooser = openDialog();
    if (chooser->exec() == QDialog::Accepted && !chooser->selectedFiles().isEmpty()) {
        const QString chosen = chooser->selectedFiles().first();
        Edit2->setText(chosen);
        chooser->selectFile(chosen);
    }
}

void TForm1::ListView1Click() {
    if (!takeSelectedRow()) {
        return;
    }
    status_.show(rowStatus(itms[static_cast<std::size_t>(curidx)], now()));
}

void TForm1::N2Click() {
    if (!takeSelectedRow()) {
        return;
    }
    if (!yesnobox(ansi::fromUtf8("真的要删除？"))) {
        return;
    }
    itms.remove(static_cast<std::size_t>(curidx));
    // The entry being modified may be gone, and `curidx` now names its
    // neighbour: the next save adds the editor's contents as a new entry.
    isnew = true;
    sv();
}

bool TForm1::takeSelectedRow() {
    curidx = ListView1->ItemIndex();
    return curidx != -1;
}

void TForm1::N3Click() {
    markSelected(true);
}

void TForm1::N7Click() {
    markSelected(false);
}

void TForm1::markSelected(bool done) {
    if (!takeSelectedRow()) {
        return;
    }
    itms.mark(static_cast<std::size_t>(curidx), done);
}
