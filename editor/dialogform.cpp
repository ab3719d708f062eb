/*
 * Builds the parts of a dialog form and leaves their assembly to the caller, who appends the
 * content and the button row to the layout that setupDialog returns. Object names pass through
 * QLatin1String, so they must be Latin-1.
 */
#include "editor/dialogform.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame *createHeader(
    QWidget *parent, const char *frameName, const char *labelName, const QString &title)
{
    auto *header = new QFrame(parent);
    header->setObjectName(QLatin1String(frameName));
    header->setFixedHeight(56);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title, header);
    label->setObjectName(QLatin1String(labelName));
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addStretch();
    return header;
}

} // namespace

namespace DialogForm {

QBoxLayout *setupDialog(QWidget *dialog, const char *objectName, const QString &windowTitle,
    const char *headerName, const char *headerLabelName, const QString &header)
{
    dialog->setObjectName(QLatin1String(objectName));
    dialog->setWindowTitle(windowTitle);
    dialog->resize(640, 528);
    // Installs itself on the dialog, which therefore must not have a layout yet.
    auto *layout = new QVBoxLayout(dialog);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createHeader(dialog, headerName, headerLabelName, header));
    return layout;
}

QPushButton *createButton(
    QWidget *parent, const char *objectName, const QString &text, const QSize &size)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(size);
    // Push buttons inside a QDialog are auto-default unless told otherwise, so Return in a line
    // edit could press one.
    button->setAutoDefault(false);
    return button;
}

QBoxLayout *createButtonRow(QPushButton *registration, QPushButton *close, const QMargins &margins)
{
    // Has no parent yet: the caller must add the row to a layout, which then owns it. The buttons
    // keep their own parent until then.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(margins);
    row->addStretch();
    row->addWidget(registration);
    row->addWidget(close);
    return row;
}

} // namespace DialogForm
