#pragma once

#include <QWidget>

// A pale veil over a widget that does not draw its disabled state itself
// (a web view shows its page as it is): shown over the widget, edge to
// edge, while the widget is disabled, and styled by the sheets as
// "#disabledVeil". It takes no input; the disabled widget takes none either.
class DisabledVeil : public QWidget {
    Q_OBJECT

public:
    explicit DisabledVeil(QWidget *covered);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
};
