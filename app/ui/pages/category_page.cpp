/*
 * Shows every file of one kind that AppState::scanByType finds, in a stacked body that switches
 * between a scanning view, an empty view, the list and, for pictures, a wall of thumbnails. scan()
 * bumps m_generation, resets the results and awaits the scan; progress and results that arrive
 * after the page is gone or after a newer scan are dropped. sync() turns m_scanning, m_results,
 * m_profile and m_wallWanted into the widgets and model contents, and it runs after each change to
 * them. Progress text is throttled with a clock and a single-shot timer. The wall releases
 * thumbnails once scrolling pauses, and chosen files go to the CategoryOpeners callbacks.
 */
#include "ui/pages/category_page.h"

#include "utils/fire_and_forget.h"
#include "state/app_state.h"
#include "ui/theme/icons.h"
#include "ui/theme/view_colors.h"
#include "ui/lists/category_list.h"
#include "ui/lists/photo_wall.h"
#include "ui/lists/thumbnail_loader.h"
#include "ui/widgets/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The status bar warns that more files may exist once the count reaches AppState's scan limit.
constexpr int kLimitNotice = AppState::kScanLimit;

// Builds a one-pixel horizontal separator in the theme's border colour, painted through a style
// sheet.
QFrame *rule(QWidget *parent, const QovTheme &theme)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.border.name()));
    return line;
}

// The colour keeps its alpha through HexArgb, and the transparent background lets the parent's
// fill show through.
QLabel *label(const QString &text, int pixelSize, const QColor &color, QWidget *parent,
              QFont::Weight weight = QFont::Normal)
{
    auto *result = new QLabel(text, parent);
    QFont font = result->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    result->setFont(font);
    result->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return result;
}

/// The kind's icon in a placeholder's grey on its circle, for the empty view.
QPixmap emptyBadge(const QString &icon, const QovTheme &theme)
{
    // The badge is drawn at twice the resolution, with a device pixel ratio of 2, so it stays
    // sharp on high-DPI screens. Its logical size stays 84×84, which matches the label it goes
    // into.
    const qreal ratio = 2.0;
    QPixmap badge(QSize(84, 84) * ratio);
    badge.setDevicePixelRatio(ratio);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const ViewColors colors = ViewColors::of(theme);
    painter.setBrush(colors.placeholder);
    painter.drawEllipse(QRectF(0, 0, 84, 84));
    // 24 + 36 + 24 = 84 centres the icon on the circle; an empty source rect draws the whole
    // pixmap.
    painter.drawPixmap(QRectF(24, 24, 36, 36), Icons::pixmap(icon, colors.placeholderIcon, 36, ratio), QRectF());
    return badge;
}

} // namespace

CategoryPage::CategoryPage(AppState &state, CategoryKind kind, const QovTheme &theme, CategoryOpeners openers,
                           QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_profile(CategoryProfile::of(kind))
    , m_theme(theme)
    , m_openers(std::move(openers))
{
    setObjectName(QStringLiteral("qovPage"));
    auto *header = new QWidget(this);
    buildHeader(header);

    m_body = new QStackedWidget(this);
    m_scanningView = buildScanningView();
    m_emptyView = buildEmptyView();
    m_model = new CategoryListModel(this);
    m_delegate = new CategoryRowDelegate(m_profile, m_theme, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("categoryList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setCursor(Qt::PointingHandCursor);
    m_list->setStyleSheet(QStringLiteral("QListView { background: %1; border: none; }").arg(m_theme.surface.name()));
    // The row's file comes from FileRole, so this works on whatever index the view reports; it
    // covers both mouse clicks and keyboard activation.
    const auto openRow = [this](const QModelIndex &index) {
        open(index.data(CategoryListModel::FileRole).value<FileItem>());
    };
    connect(m_list, &QListView::clicked, this, openRow);
    connect(m_list, &QListView::activated, this, openRow);
    // buildWall creates m_wallModel, which sync() uses, so it has to run before the sync below.
    m_wall = buildWall();
    m_body->addWidget(m_scanningView);
    m_body->addWidget(m_emptyView);
    m_body->addWidget(m_list);
    m_body->addWidget(m_wall);

    m_statusBar = buildStatusBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(rule(this, m_theme));
    layout->addWidget(m_body, 1);
    layout->addWidget(m_statusBar);

    // When the last progress text is newer than kProgressInterval, this single-shot timer shows
    // the latest counts once the interval ends.
    m_progressTimer.setSingleShot(true);
    connect(&m_progressTimer, &QTimer::timeout, this, &CategoryPage::showProgress);
    // Each scroll restarts the 60 ms single-shot timer, so pruning runs once, after scrolling has
    // paused.
    m_pruneTimer.setSingleShot(true);
    m_pruneTimer.setInterval(60);
    connect(&m_pruneTimer, &QTimer::timeout, this, &CategoryPage::keepVisibleThumbnails);
    // m_scanning starts true, so this first sync shows the scanning view and the header before the
    // first scan is even started.
    sync();
    rescan();
}

CategoryPage::~CategoryPage()
{
    ++m_generation; // a scan still running must not touch what is left of the page
}

void CategoryPage::buildHeader(QWidget *header)
{
    header->setFixedHeight(60);
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("background: %1;").arg(m_theme.surface.name()));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 0, 14, 0);
    row->setSpacing(10);
    m_icon = new QLabel(header);
    m_icon->setFixedSize(20, 20);
    // 17 * 4 / 3 is 22 px with integer division.
    m_title = label(QString(), 17 * 4 / 3, m_theme.text, header, QFont::Bold);
    m_count = label(QString(), 13, m_theme.mutedText, header);
    m_refresh = new QToolButton(header);
    m_refresh->setIcon(Icons::icon(QStringLiteral("refresh"), m_theme.mutedText, 20));
    m_refresh->setIconSize(QSize(20, 20));
    //: tool tip of the refresh button in a type page's header
    m_refresh->setToolTip(tr("重新扫描"));
    m_refresh->setAccessibleName(m_refresh->toolTip());
    m_refresh->setAutoRaise(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    connect(m_refresh, &QToolButton::clicked, this, &CategoryPage::rescan);
    // Each toggle shows a muted icon when off and the primary colour when checked. Clicking the
    // already checked one would uncheck it, but showWall's sync() checks it again, so exactly one
    // of the pair stays checked.
    const auto viewButton = [this, header](const QString &icon, const QString &name, bool wall) {
        auto *button = new QToolButton(header);
        button->setIcon(Icons::toggle(icon, m_theme.mutedText, m_theme.primary, 20));
        button->setIconSize(QSize(20, 20));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolTip(name);
        button->setAccessibleName(name);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this, wall] { showWall(wall); });
        return button;
    };
    //: button that shows pictures as a wall of thumbnails
    m_wallButton = viewButton(QStringLiteral("grid_view"), tr("照片墙"), true);
    //: button that shows pictures as a list
    m_listButton = viewButton(QStringLiteral("view_list"), tr("列表"), false);
    row->addWidget(m_icon);
    row->addWidget(m_title);
    row->addWidget(m_count);
    row->addStretch(1);
    row->addWidget(m_wallButton);
    row->addWidget(m_listButton);
    row->addWidget(m_refresh);
}

QWidget *CategoryPage::buildScanningView()
{
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("scanningView"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(10);
    column->addStretch(1);
    // The spinner takes the kind's colour; setKind updates it.
    m_spinner = new Spinner(26, m_profile.color, view);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(label(tr("正在扫描整个存储…"), 14, m_theme.text, view), 0, Qt::AlignHCenter);
    column->addWidget(label(tr("服务端无索引，需逐层遍历，大存储可能要几秒"), 12, m_theme.mutedText, view), 0,
                      Qt::AlignHCenter);
    m_progress = label(QString(), 12, m_theme.mutedText, view);
    m_progress->setObjectName(QStringLiteral("scanProgress"));
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget *CategoryPage::buildEmptyView()
{
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("emptyView"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(10);
    column->addStretch(1);
    m_emptyIcon = new QLabel(view);
    m_emptyIcon->setFixedSize(84, 84);
    column->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    m_emptyTitle = label(QString(), 15, m_theme.text, view, QFont::DemiBold);
    column->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    column->addWidget(label(tr("扫描范围是当前所在存储及其子目录（最多 5 层）"), 12, m_theme.mutedText, view), 0,
                      Qt::AlignHCenter);
    column->addSpacing(6);
    //: button under "nothing found" that scans again
    auto *again = new QPushButton(tr("重新扫描"), view);
    again->setProperty("role", QStringLiteral("primary"));
    again->setCursor(Qt::PointingHandCursor);
    again->setMinimumWidth(120);
    connect(again, &QPushButton::clicked, this, &CategoryPage::rescan);
    column->addWidget(again, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget *CategoryPage::buildStatusBar()
{
    auto *bar = new QWidget(this);
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(rule(bar, m_theme));
    auto *line = new QWidget(bar);
    line->setFixedHeight(29);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(20, 0, 20, 0);
    m_total = label(QString(), 12, m_theme.mutedText, line);
    m_total->setObjectName(QStringLiteral("categoryTotal"));
    // The notice's visibility is set in sync(), and only while results are listed.
    m_limit = label(tr("已达 500 条上限，可能还有更多"), 12, QColor(QovTheme::kPaused), line);
    m_limit->setObjectName(QStringLiteral("categoryLimit"));
    row->addWidget(m_total);
    row->addStretch(1);
    row->addWidget(m_limit);
    column->addWidget(line);
    return bar;
}

void CategoryPage::setKind(CategoryKind kind)
{
    // Choosing the current kind again does nothing and starts no scan. Otherwise the delegate and
    // spinner get the new profile before rescan, because scan() reads m_profile for its matcher.
    if (kind == m_profile.kind)
        return;
    m_profile = CategoryProfile::of(kind);
    m_delegate->setProfile(m_profile);
    m_spinner->setColor(m_profile.color);
    rescan();
}

void CategoryPage::rescan()
{
    // The task is started and not awaited; if scans overlap, the generation check in scan() keeps
    // only the newest one.
    fireAndForget(scan());
}

QCoro::Task<> CategoryPage::scan()
{
    // Bumping the generation first means every earlier scan's progress and result are rejected
    // from here on. Clearing the results makes sync() show the scanning view with no rows.
    const quint64 generation = ++m_generation;
    m_scanning = true;
    m_results.reset();
    m_imageList.reset();
    m_foldersRead = 0;
    m_filesFound = 0;
    m_progressTimer.stop();
    m_progressClock.invalidate();
    // Shows zero counts and starts the clock, so updates within the next kProgressInterval wait
    // for the timer.
    showProgress();
    sync();

    const QPointer<CategoryPage> self(this);
    // The profile is copied, so the matcher keeps the kind the scan began with even if m_profile
    // changes while it runs.
    const CategoryProfile profile = m_profile;
    const std::function<bool(const FileItem &)> test = [profile](const FileItem &file) {
        return profile.matches(file);
    };
    // The callback may outlive both the page and this scan, so it checks the guarded pointer and
    // the generation before touching members.
    const AppState::ScanProgress progress = [self, generation](int foldersRead, int filesFound) {
        if (self && self->m_generation == generation)
            self->takeProgress(foldersRead, filesFound);
    };
    const QList<FileItem> found = co_await m_state.scanByType(test, progress);
    // The !self test comes first, so m_generation is read only when the page still exists.
    if (!self || m_generation != generation)
        co_return; // overtaken by a newer scan, or the page is gone
    m_results = found;
    // Only picture scans keep m_imageList; open() pages through it and otherwise falls back to the
    // chosen file alone.
    if (m_profile.kind == CategoryKind::Picture)
        m_imageList = found;
    m_scanning = false;
    m_progressTimer.stop();
    sync();
}

void CategoryPage::takeProgress(int foldersRead, int filesFound)
{
    // The counts are always stored. If nothing has been shown yet, or kProgressInterval has
    // passed, they are shown now. Otherwise a timer covers the rest: 30 ms after the last update
    // it waits 70 ms, and later calls in that window only refresh the counts it will show.
    m_foldersRead = foldersRead;
    m_filesFound = filesFound;
    if (!m_progressClock.isValid() || m_progressClock.elapsed() >= kProgressInterval)
        showProgress();
    else if (!m_progressTimer.isActive())
        m_progressTimer.start(int(kProgressInterval - m_progressClock.elapsed()));
}

void CategoryPage::showProgress()
{
    //: while scanning: %1 folders read so far, %n files found so far
    m_progress->setText(tr("已读取 %1 个文件夹，找到 %n 个文件", nullptr, m_filesFound).arg(m_foldersRead));
    m_progressClock.start();
}

void CategoryPage::sync()
{
    m_icon->setPixmap(Icons::pixmap(m_profile.icon, m_profile.color, 20));
    m_title->setText(m_profile.label);
    // Results count as listed only once a scan has finished, so count is 0 throughout a scan.
    const bool listed = m_results.has_value() && !m_scanning;
    const qsizetype count = listed ? m_results->size() : 0;
    m_count->setVisible(listed);
    //: number of files found, next to the page title (for example "Pictures")
    m_count->setText(tr("%n 个", nullptr, int(count)));
    // The refresh button shows while a scan runs or once any results exist.
    m_refresh->setVisible(m_scanning || m_results.has_value());
    m_emptyIcon->setPixmap(emptyBadge(m_profile.icon, m_theme));
    //: %1 is the kind of file, for example "图片" (pictures)
    m_emptyTitle->setText(tr("当前存储里没有%1").arg(m_profile.label));

    // Order matters: scanning wins, then an empty result, then the wall (pictures with the wall
    // wanted), else the list. The model that is not on screen is emptied, so only the visible view
    // holds rows.
    if (m_scanning) {
        m_body->setCurrentWidget(m_scanningView);
        m_model->setFiles({});
    } else if (count == 0) {
        m_body->setCurrentWidget(m_emptyView);
        m_model->setFiles({});
    } else if (m_profile.kind == CategoryKind::Picture && m_wallWanted) {
        m_wallModel->setFiles(*m_results);
        m_model->setFiles({});
        m_body->setCurrentWidget(m_wall);
        // Starts a prune once the wall is shown, releasing thumbnails outside the viewport.
        m_pruneTimer.start();
    } else {
        m_delegate->setProfile(m_profile);
        m_model->setFiles(*m_results);
        m_wallModel->setFiles({});
        m_body->setCurrentWidget(m_list);
    }
    // The wall and list toggles appear only for a finished picture scan that found something.
    const bool pictures = listed && count > 0 && m_profile.kind == CategoryKind::Picture;
    m_wallButton->setVisible(pictures);
    m_listButton->setVisible(pictures);
    m_wallButton->setChecked(m_wallWanted);
    m_listButton->setChecked(!m_wallWanted);

    m_statusBar->setVisible(listed);
    if (listed) {
        // Sizes are summed in 64 bits, so a large total does not overflow.
        qint64 total = 0;
        for (const FileItem &file : *m_results)
            total += file.size();
        //: status bar: %n found files of kind %1 (for example "图片"), %2 their total size
        m_total->setText(
            tr("共 %n 个%1，合计 %2", nullptr, int(count)).arg(m_profile.label, Format::formatSize(total)));
        // The notice appears once the count reaches kLimitNotice and stays hidden below it.
        m_limit->setVisible(count >= kLimitNotice);
    }
}

void CategoryPage::open(const FileItem &file)
{
    // Without an API the session is gone, so a snack says so and nothing opens. Each opener is
    // checked, because the owner may leave any of them unset.
    if (!m_state.api()) {
        if (m_openers.snack)
            m_openers.snack(tr("登录状态已失效，请重新登录"));
        return;
    }
    const QString displayName = CategoryRowText::of(file.name()).displayName;
    switch (m_profile.kind) {
    case CategoryKind::Document:
        if (m_openers.document)
            m_openers.document(file, displayName);
        return;
    case CategoryKind::Video:
        if (m_openers.video)
            m_openers.video(file, displayName);
        return;
    case CategoryKind::Picture:
        break;
    }
    // Without a kept picture list, the file alone is shown. The index is that of the first picture
    // with the same name, or 0 if none matches; two same-named pictures in different folders both
    // open at the first.
    const QList<FileItem> pictures = m_imageList.value_or(QList<FileItem>{file});
    int index = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        if (pictures.at(i).name() == file.name()) {
            index = i;
            break;
        }
    }
    if (m_openers.pictures)
        m_openers.pictures(pictures, index);
}

QListView *CategoryPage::buildWall()
{
    auto *wall = new QListView(this);
    wall->setObjectName(QStringLiteral("photoWall"));
    //: accessible name of the wall of picture thumbnails
    wall->setAccessibleName(tr("照片墙"));
    m_wallModel = new PhotoWallModel(this);
    m_wallDelegate = new PhotoWallDelegate(wall, m_theme, this);
    wall->setModel(m_wallModel);
    wall->setItemDelegate(m_wallDelegate);
    wall->setViewMode(QListView::IconMode);
    wall->setFlow(QListView::LeftToRight);
    wall->setWrapping(true);
    wall->setResizeMode(QListView::Adjust);
    wall->setMovement(QListView::Static);
    wall->setSpacing(4);
    wall->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wall->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    wall->setFrameShape(QFrame::NoFrame);
    wall->setMouseTracking(true);
    wall->setSelectionMode(QAbstractItemView::NoSelection);
    wall->setCursor(Qt::PointingHandCursor);
    wall->setStyleSheet(
        QStringLiteral("QListView { background: %1; border: none; padding-left: 16px; }").arg(m_theme.surface.name()));
    // The viewer pages through the wall's pictures in the wall's order.
    const auto openPhoto = [this](const QModelIndex &index) {
        // Heading rows have a negative photo index and open nothing.
        const int photo = m_wallModel->photoIndex(index.row());
        if (photo < 0)
            return;
        if (!m_state.api()) {
            // open() has no API either, so it shows the session message and returns.
            open(m_wallModel->photos().at(photo)); // says that the session is gone
            return;
        }
        if (m_openers.pictures)
            m_openers.pictures(m_wallModel->photos(), photo);
    };
    connect(wall, &QListView::clicked, this, openPhoto);
    connect(wall, &QListView::activated, this, openPhoto);
    // The keys land on pictures: from a heading on to the picture in the direction of travel.
    connect(wall->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, wall](const QModelIndex &current, const QModelIndex &previous) {
                if (!current.isValid() || m_wallModel->photoIndex(current.row()) >= 0)
                    return;
                // Travelling up moves back, and anything else moves forward. Example: reaching a
                // heading at row 5 from row 6 moves to row 4, and from row 4 moves to row 6.
                const int step = previous.isValid() && previous.row() > current.row() ? -1 : 1;
                int row = current.row() + step;
                // A heading at row 0 reached from below would give -1, so the current row goes to
                // row 1 instead; a heading in the last row leaves the current row there.
                if (row < 0)
                    row = current.row() + 1; // nothing before the first heading
                if (row < m_wallModel->rowCount())
                    wall->setCurrentIndex(m_wallModel->index(row));
            });
    // Scrolling changes which thumbnails are visible, so each scroll restarts the prune timer.
    connect(wall->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_pruneTimer.start(); });
    return wall;
}

void CategoryPage::setThumbnails(ThumbnailLoader *loader)
{
    // Drops the old loader's connections to this page, so its ready signal no longer repaints the
    // wall.
    if (m_thumbnails)
        disconnect(m_thumbnails, nullptr, this, nullptr);
    m_thumbnails = loader;
    AppState *state = &m_state;
    // The URL lookup captures AppState rather than the page.
    m_wallDelegate->setThumbnails(loader, [state](const FileItem &file) { return state->thumbUrl(file); });
    if (loader)
        connect(loader, &ThumbnailLoader::ready, this, [this] { m_wall->viewport()->update(); });
    m_wall->viewport()->update();
}

void CategoryPage::showWall(bool wall)
{
    m_wallWanted = wall;
    sync();
}

void CategoryPage::keepVisibleThumbnails()
{
    // Pruning only runs with a loader and while the wall is the shown view.
    if (!m_thumbnails || m_body->currentWidget() != m_wall)
        return;
    QSet<QString> wanted;
    const QRect area = m_wall->viewport()->rect();
    // Collects the thumbnail URL of every photo row whose rectangle meets the viewport, skipping
    // headings and missing or empty URLs; the loader is then told to keep only those.
    for (int row = 0; row < m_wallModel->rowCount(); ++row) {
        const int photo = m_wallModel->photoIndex(row);
        if (photo < 0 || !m_wall->visualRect(m_wallModel->index(row)).intersects(area))
            continue;
        if (const std::optional<QString> url = m_state.thumbUrl(m_wallModel->photos().at(photo));
            url && !url->isEmpty())
            wanted.insert(*url);
    }
    m_thumbnails->keepOnly(wanted);
}
