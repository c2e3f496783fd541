#include "app/web/announcement_page.h"

#include <QStringDecoder>
#include <cctype>
#include <string>

#include "app/shell/deployment.h"
#include "app/ui_services.h"
#include "app/view/control_panel.h"
#include "app/web/web_access.h"
#include "core/util/text_codec.h"

namespace app {

namespace {

constexpr int kDeadlineMs = 30000;

// The name after the first "charset=" in `text` (a Content-Type value or
// the page's head); empty when there is none.
QByteArray charsetIn(const QByteArray& text) {
  const qsizetype at = text.toLower().indexOf("charset=");
  if (at < 0) return {};
  QByteArray name = text.mid(at + 8, 40);
  if (name.startsWith('"') || name.startsWith('\'')) name.remove(0, 1);
  qsizetype end = 0;
  while (end < name.size() && (std::isalnum(static_cast<unsigned char>(name[end])) || name[end] == '-' ||
                               name[end] == '_' || name[end] == '.' || name[end] == ':')) {
    ++end;
  }
  return name.left(end);
}

// The page's text in the charset its Content-Type names, else the one its
// head names, else UTF-8 (a byte-order mark wins). Charsets Qt does not know
// (GB18030, GBK, Big5, ...) go through iconv.
QString decodePage(const QByteArray& body, const QByteArray& contentType) {
  QByteArray charset = charsetIn(contentType);
  if (charset.isEmpty()) charset = charsetIn(body.left(1024));
  if (!charset.isEmpty() && !QStringConverter::encodingForData(body)) {
    QStringDecoder decoder(charset.constData());
    if (decoder.isValid()) return decoder.decode(body);
    const std::u16string text =
        core::decodeReplacing(charset.constData(), std::string_view(body.constData(), body.size()));
    if (!text.empty()) return QString::fromStdU16String(text);
  }
  QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
  return decoder.isValid() ? QString(decoder.decode(body)) : QString::fromUtf8(body);
}

}  // namespace

AnnouncementPage::AnnouncementPage(UiServices& ui, QWidget* parent) : QTextBrowser(parent), ui_(ui) {
  setObjectName(QStringLiteral("htmlHost"));
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setContextMenuPolicy(Qt::NoContextMenu);
  // The program's keys stay with the main window.
  setFocusPolicy(Qt::NoFocus);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setUndoRedoEnabled(false);
  setAcceptDrops(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    const QUrl target = url_.resolved(link);
    // Only web addresses leave the program; a link to a local file or a
    // program's scheme is not followed.
    if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https")) {
      ui_.openUrl(target.toString());
    }
  });
}

QVariant AnnouncementPage::loadResource(int, const QUrl&) {
  // An empty value that is not null: a null one would make the document read
  // local files itself (a name such as file:///dev/zero never ends).
  return QVariant(QByteArray());
}

void AnnouncementPage::load(const QUrl& url) {
  if (web_) return;
  url_ = url;
  web_ = new WebAccess(this);
  FetchOptions options;
  options.maxBytes = kMaxPageBytes;
  options.deadlineMs = kDeadlineMs;
  web_->get(url, options, [this](const FetchResult& result) {
    shown_ = result.end == FetchEnd::Complete && result.httpStatus == 200;
    if (shown_) setHtml(decodePage(result.body, result.contentType));
    emit loadEnded(shown_);
  });
}

QWidget* createAnnouncementPage(UiServices& ui, QWidget* controlPanel) {
  const QUrl url(deployment().pageAnnouncement);
  const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
  if (!url.isValid() || !web || url.host().isEmpty() || !controlPanel) return nullptr;
  auto* page = new AnnouncementPage(ui, controlPanel);
  if (auto* panel = qobject_cast<ControlPanel*>(controlPanel)) panel->setPageHost(page);
  page->show();
  page->load(url);
  return page;
}

}  // namespace app
