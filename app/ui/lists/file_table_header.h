#pragma once

#include "state/enums.h"
#include "ui/theme/view_colors.h"

#include <QWidget>

class AppState;

/// The header of the file list in both modes: the select-all box and the sort heads "文件名",
/// "大小", "类型", "修改时间" above the columns of the rows.
class FileTableHeader final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 40;
    /// The parts a screen reader sees: the select-all box (0), then the sort heads.
    static constexpr int kParts = 5;

    FileTableHeader(AppState &state, const ViewColors &colors, QWidget *parent = nullptr);

    /// The rows' width (the list's viewport, without its scroll bar), for the columns to line up.
    void setRowWidth(int width);
    /// The area of a head or of the select-all box, for tests and clicks.
    QRect headRect(SortField field) const;
    QRect selectAllRect() const;
    bool selectAllEnabled() const;
    bool allSelected() const;

    /// A part's name, what pressing it does or its state, its area, and pressing it (as a click
    /// on it does).
    QString partName(int part) const;
    QString partDescription(int part) const;
    QRect partRect(int part) const;
    void pressPart(int part);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRect rowRect() const;

    AppState &m_state;
    ViewColors m_colors;
    int m_rowWidth = -1;
};
