#pragma once
// The bar control: menu bars, tool bars, drop-down and pop-up menus and the
// view band of a window, as bands of tools addressed by key.
//
// The bar keeps one collection of all its tools (each with a numeric id and
// a key); inserting a tool into a band puts a copy there, so one key can
// stand in several bands with its own caption, picture and state in each.
// RecalcLayout (or Refresh) shows the bands as they are: state changes go
// to the existing menus and tool bars in place; only a change of the bands'
// make-up builds them anew, and never while one of the bar's menus is open
// or one of its events is being handled (that would pull the menu or button
// out from under Qt): the new build then waits until they are done.

#include "platform/forms/form.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QComboBox;
class QLabel;

namespace forms {

class Bar;
class Band;

// Tool types.
inline constexpr int ToolTypeButton = 0;
inline constexpr int ToolTypeToggle = 1;
inline constexpr int ToolTypeCombo = 2;
inline constexpr int ToolTypeSeparator = 5;

// Band roles.
enum class BandRole { MenuBar, ToolBar, Menu, Popup, ViewBand };

class Tool {
public:
    QString Key() const { return m_key; }
    int Id() const { return m_id; }
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QString ToolTipText() const { return m_tip; }
    void setToolTipText(const QString& tip);
    int Width() const { return m_width; }
    void setWidth(int twips);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool Visible() const { return m_visible; }
    void setVisible(bool on);
    bool Checked() const { return m_checked; }
    void setChecked(bool on);
    int Type() const { return m_type; }
    void setType(int type);
    // The band this tool opens (menu items).
    QString SubBand() const { return m_subBand; }
    void setSubBand(const QString& bandKey);
    // Picture slot 0; the transparent colour is not used (-1).
    void setPicture(int slot, const QPixmap& picture, int32_t transparentColor = -1);
    QPixmap Picture() const { return m_picture; }

    // Combo tools: text, list position (-1 none) and list.
    QString Text() const { return m_text; }
    void setText(const QString& text);
    int ListIndex() const { return m_listIndex; }
    void setListIndex(int index);
    void AddItem(const QString& item);
    QString ListItem(int index) const;
    int ListCount() const { return int(m_list.size()); }
    void ClearList();

    // The band holding this entry (null for the bar's own collection).
    Band* band() const { return m_band; }

private:
    friend class Bar;
    friend class Band;
    void sync();
    Bar* m_bar = nullptr;
    Band* m_band = nullptr;
    int m_id = 0;
    QString m_key;
    QString m_caption;
    QString m_tip;
    int m_width = 0;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_checked = false;
    int m_type = ToolTypeButton;
    QString m_subBand;
    QPixmap m_picture;
    QString m_text;
    int m_listIndex = -1;
    QStringList m_list;
    // The widgets showing this entry, while they exist.
    QPointer<QAction> m_action;
    QPointer<QComboBox> m_combo;
};

class Band {
public:
    QString Key() const { return m_key; }
    BandRole Role() const { return m_role; }
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    bool Visible() const { return m_visible; }
    void setVisible(bool on);

    // Tools in order, from 0. A missing key raises error 35601.
    Tool& Tools(const QString& key);
    Tool& Tools(int index);
    int ToolCount() const { return int(m_tools.size()); }
    bool hasTool(const QString& key) const;
    // Insert a copy of a tool at a position counted from 0 (-1: the end).
    Tool& InsertTool(int position, const Tool& tool);
    // A band inside this one (the view band's pages).
    Band& AddChildBand(const QString& key);
    Band& ChildBands(int index);
    int ChildBandCount() const { return int(m_children.size()); }

    // Height in twips as laid out.
    int Height() const;
    void Refresh();
    // Show a pop-up band at a point of the window (pixels of the bar's window).
    void PopupMenu(int x, int y);

private:
    friend class Bar;
    friend class Tool;
    Bar* m_bar = nullptr;
    QString m_key;
    BandRole m_role = BandRole::ToolBar;
    QString m_caption;
    bool m_visible = true;
    std::vector<std::unique_ptr<Tool>> m_tools;
    std::vector<std::unique_ptr<Band>> m_children;
    QWidget* m_widget = nullptr;
};

class Bar : public Control {
public:
    using Control::Control;

    // Design time: a band with its role.
    Band& AddBand(const QString& key, BandRole role);
    // A band by key; a missing key raises error 35601.
    Band& Bands(const QString& key);
    int BandCount();

    // The bar's collection of all tools.
    Tool& AddTool(int id, const QString& key);
    Tool& Tools(const QString& key);
    int ToolCount();

    void RecalcLayout();
    void Refresh();
    // The bar's title text, shown at the right end of its menu band; a new
    // text shows at once, without laying the bands out again.
    QString TitleText() const { return m_title; }
    void setTitleText(const QString& text);
    // The view band's widget, for the window to place.
    QWidget* viewBandWidget();

    // Click the tool of a band as a person would; false when the tool is
    // disabled or hidden (nothing happens then).
    bool clickTool(const QString& bandKey, const QString& toolKey);

    // Open a drop-down band as a person would: raises BandOpen; false when
    // a handler kept it closed.
    bool openBand(const QString& bandKey);

    std::function<void(Tool& tool)> ToolClick;
    std::function<void(Band& band, int16_t& Cancel)> BandOpen;
    std::function<void(Tool& tool)> ComboSelChange;
    std::function<void(Tool& tool, int16_t& KeyAscii)> ComboKeyPress;
    std::function<void(Tool& tool)> ComboDrop;
    std::function<void(Tool& tool)> TextChange;
    std::function<void(Tool& tool)> ToolGotFocus;
    std::function<void(int16_t& Cancel)> QueryUnload;

protected:
    QWidget* create(QWidget* parent) override;
    void release() override;

private:
    friend class Tool;
    friend class Band;
    void rebuild();
    void syncAll();
    bool inUse() const;
    void rebuildWhenFree();
    // Runs an event that came from one of the bar's widgets; a new build
    // asked for meanwhile waits until it has returned.
    void fromWidget(const std::function<void()>& event);
    void fillMenu(QMenu* menu, Band& band, int depth);
    QAction* makeAction(Tool& tool, QObject* parent);
    void toolTriggered(Tool& tool);
    Band* findBand(const QString& key);

    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<Tool>> m_tools;
    QWidget* m_view = nullptr;
    bool m_dirty = false;
    int m_eventDepth = 0;
    bool m_rebuildQueued = false;
    // Expires with the bar: a rebuild queued on its window, which is deleted
    // later than the bar may be, finds it gone and does nothing.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    std::vector<QPointer<QMenu>> m_popups;
    QString m_title;
    QPointer<QLabel> m_titleLabel;
};

} // namespace forms
