// What screen readers are told about the window and the tray icon. Nothing
// here changes what the window shows.
#include "ui/Unit1.h"

void TForm1::nameControls() {
    // Each label is its field's buddy, which ties the two together for screen
    // readers. The toolkit would name a field after its label's whole text,
    // colon included, so the name is given without it.
    const auto labelled = [](QWidget* field, QLabel* label, const char* name) {
        label->setBuddy(field);
        field->setAccessibleName(QString::fromUtf8(name));
    };
    labelled(Edit1, Label1, "标题");
    labelled(DateTimePicker1, Label2, "时间");
    labelled(Edit2, Label3, "铃声");

    // The buttons' captions hold blanks for their look.
    Button1->setAccessibleName(QStringLiteral("选择铃声文件"));
    Button2->setAccessibleName(QStringLiteral("保存"));
    Button3->setAccessibleName(QStringLiteral("隐藏"));

    StatusBar1->setPanelName(0, QStringLiteral("时间"));
    StatusBar1->setPanelName(1, QStringLiteral("状态"));
}
