#pragma once

#include <QWidget>

#include <functional>

// A stand-in for a widget that costs much to keep (a web view and its page)
// on a page that may never be shown: the widget is built when the stand-in
// is first shown, or when build() asks for it, and then fills the stand-in
// edge to edge. Until then the stand-in is an empty widget of its own size.
class DeferredWidget : public QWidget {
    Q_OBJECT

public:
    using Builder = std::function<QWidget *(QWidget *parent)>;

    explicit DeferredWidget(Builder builder, QWidget *parent = nullptr);

    // The built widget; null before it is built.
    QWidget *content() const { return m_content; }
    // Builds the widget now if it is not built yet, and returns it.
    QWidget *build();

signals:
    // Once, right after the widget was built and put in place.
    void fireBuilt(QWidget *content);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Builder m_builder;
    QWidget *m_content = nullptr;
};
