#pragma once

#include "ui/kit/kitfigures.h"

#include <QIcon>
#include <QMargins>
#include <QWidget>

// A row of the kit's popup menu: a leading icon (its place kept even without one), a second
// icon, the text elided in the middle, and a light tint while hovered.
class KActionWidget : public QWidget
{
    Q_OBJECT
    // Read by checks that look at what a window shows.
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit KActionWidget(QWidget *parent = nullptr);

    void setIcon(const QIcon &icon);
    void setText(const QString &text);
    // An invalid colour is ignored.
    void setTextColor(const QColor &colour);
    void setSecondIcon(const QIcon &icon);
    QString text() const;

    QSize sizeHint() const override;

    virtual int leadingIconSpacing() const;
    virtual QSize leadingIconSize() const;
    virtual int secondIconSpacing() const;
    virtual QSize secondIconSize() const;
    virtual QMargins itemMargins() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;

    QIcon leadingIcon;
    QString rowText;
    QIcon secondIcon;
    QColor textColor { QLatin1String(KitFigures::bodyInk) };
};
