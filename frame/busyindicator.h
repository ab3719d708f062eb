#pragma once

#include <QWidget>

class QMovie;

// The turning picture of a wait (":/images/ajax-loader.gif"), its "@2x" twin
// where the screens' scale needs one, drawn at the plain picture's size. It
// is a child of the widget it covers, centred over it at any size: it moves
// with its window and stays below every dialog. Hidden until started.
class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget *covered);

    // Shows the indicator over the covered widget and turns it.
    void start();
    // Stops and hides it.
    void stop();
    bool isTurning() const;
    // The picture's pixels per device-independent pixel: 2 for the twin.
    qreal pictureRatio() const { return m_ratio; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centre();

    QMovie *m_movie;
    qreal m_ratio = 1;
};
