#pragma once

#include <QDir>
#include <QStringList>

// Renders every widget of the kit, state by state, to "<class>-<state>.png" in a folder.
class KitGallery
{
public:
    explicit KitGallery(const QDir &out);

    // False when a picture could not be made or saved, or came out empty where the widget
    // paints something; the problems are listed.
    [[nodiscard]] bool renderAll();
    QStringList problems() const;
    QStringList written() const;

private:
    void buttons();
    void frames();
    void messageBox();
    void menuAndList();
    void progress();
    void toasts();

    // blank: the widget is expected to paint nothing in this state.
    void save(QWidget &widget, const QString &className, const QString &state, bool blank = false);
    void saveImage(const QImage &image, const QString &className, const QString &state, bool blank);

    QDir folder;
    QStringList problemList;
    QStringList files;
};
