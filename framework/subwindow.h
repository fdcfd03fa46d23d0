#pragma once
// The frame a program window has in the frame's area, as window.cpp makes it and the
// accessibility adapter (windowaccess.cpp) recognises it. Private to the framework.
#include <QMdiSubWindow>
#include <QPointer>

class QStyle;

namespace fw::detail {

// The frame of a window in the area. A panel's has no title bar, border or boxes, and coming on
// screen does not make it the active sub-window, as it does for the others.
class SubWindow : public QMdiSubWindow {
public:
    explicit SubWindow(bool panel);
    ~SubWindow() override;
    bool IsPanel() const { return panel_; }

protected:
    void showEvent(QShowEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class KeyboardMode;
    enum class KeyOperation { Move, Size };

    // The system menu's « Déplacer » and « Taille » start the frame's own keyboard move and size.
    void takeKeyboardOperations();
    void startKeyboardOperation(KeyOperation op);
    void endKeyboardOperation();
    // An arrow key's step in the keyboard move or size; false for a key that ends it.
    bool keyboardStep(const QKeyEvent& key, KeyOperation op);

    // After the user moved the frame (a title-bar drag, or the keys of the system menu's move),
    // brings back what left the area's view of its title bar.
    void keepTitleBarInReach(const QRect& before);

    // The control of the window that had the keys last, or the window itself.
    QWidget* lastFocus() const;

    const bool panel_;
    KeyboardMode* keyboardMode_ = nullptr;
    QPointer<QWidget> lastFocus_;
    QMetaObject::Connection focusNote_;
};

// The style of the document frames (not the panels'), kept for the whole run.
QStyle* SubWindowStyle();
// With stock set, the frames' style draws their title bars and borders as the style it stands in
// front of does, for the benchmark that weighs what its own drawing costs.
void SetStockFrameDrawing(bool stock);

// The sub-window's own menu binds Ctrl+W, Ctrl+F4 and others, which would shadow the program's
// menu items (Ctrl+W is « Fermer »): its entries stay, without their keys. All but « Laisser au
// premier plan »: the program brings each window it shows to the front and keeps its dialog frames
// above the others, so no window could stay on top as that entry promises.
void ShapeSystemMenu(QMdiSubWindow* sub);

// Gives a document frame the title bar's hints (Qt's, without the window type) and whether the
// user may resize it: a fixed frame has no resizing edges or corners and no « Taille » in its
// system menu.
void SetFrameFlags(QMdiSubWindow& sub, Qt::WindowFlags hints, bool fixed);

// The area sizes its scroll bars to the frames on screen only when one moves or changes size:
// one that stuck out and is gone from the screen would leave them up with nothing to scroll to.
void UpdateAreaScrollBars(QMdiSubWindow& gone);

}  // namespace fw::detail
