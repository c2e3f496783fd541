/*
 * Makes a new LRC beside an MP3 from the pauses in its sound. After checking the paths it pauses
 * playback, decodes sound levels and finds sentence starts under a cancellable progress dialog,
 * then pairs the starts with the lines of a transcript of the same name, writes the LRC without
 * replacing any file, reports any mismatch between sentences and lines, and opens the MP3. Each
 * failure shows one message and returns without writing.
 */
#include "app/pauses/lrc_from_pauses.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "app/app_state.h"
#include "app/string_table.h"
#include "core/pauses/lesson_lrc.h"
#include "core/playback/playback_texts.h"
#include "media/level_decoder.h"

namespace app {
namespace {

// A transcript longer than this is no transcript of one lesson.
constexpr qint64 kMaxTranscriptBytes = 4 * 1024 * 1024;

void tell(AppState& s, const QString& text, MessageIcon icon) {
  s.ui.showMessage(stringText(kIdProductTitle), text, icon, false);
}

std::filesystem::path toPath(const QString& path) {
  return std::filesystem::path(path.toStdU16String());
}

// What the detection ended with, taken back to the user-interface thread.
struct Detection {
  media::LevelDecode decoded;
  core::SentenceStarts found;
};

// A missing file, one larger than kMaxTranscriptBytes or one that cannot be opened all give an
// empty list.
std::vector<std::u16string> readTranscript(const QString& txt) {
  QFile file(txt);
  if (!file.exists() || file.size() > kMaxTranscriptBytes || !file.open(QIODevice::ReadOnly)) {
    return {};
  }
  const QByteArray bytes = file.readAll();
  return core::transcriptSentences(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// Empty when neither count is above zero; otherwise one sentence naming the transcript's line
// count, the sentence count and how many lines were appended or sentences numbered.
QString transcriptNote(const core::LessonLines& lines, int transcriptCount) {
  const int sentences = static_cast<int>(lines.lines.size());
  if (lines.extraTranscriptLines > 0) {
    return QStringLiteral("文本文件有%1行，找到的句子只有%2句：多出的%3行接在了最后一句的后面。")
        .arg(transcriptCount)
        .arg(sentences)
        .arg(lines.extraTranscriptLines);
  }
  if (lines.numberedForMissing > 0) {
    return QStringLiteral("文本文件只有%1行，找到了%2句：最后%3句用句子的序号作为文字。")
        .arg(transcriptCount)
        .arg(sentences)
        .arg(lines.numberedForMissing);
  }
  return {};
}

}  // namespace

void makeLrcFromPauses(AppState& state, const QString& path, core::PauseFineness fineness) {
  QString mp3 = path;
  if (mp3.isEmpty()) {
    mp3 = state.ui.chooseMp3File();
    if (mp3.isEmpty()) return;
  }
  mp3 = QFileInfo(mp3).absoluteFilePath();
  const QString lrc = QString::fromStdU16String(core::lrcPathFor(mp3.toStdU16String()));
  // exists() follows links, so a link pointing at nothing is caught by isSymLink() and is not
  // replaced either.
  if (QFileInfo::exists(lrc) || QFileInfo(lrc).isSymLink()) {
    tell(state, QStringLiteral("已有同名字幕文件：%1\r\n不会覆盖它。").arg(lrc), MessageIcon::Information);
    return;
  }
  if (!QFileInfo(mp3).isFile()) {
    tell(state, QStringLiteral("找不到文件：%1").arg(mp3), MessageIcon::Error);
    return;
  }
  // Playback is paused only in this one combination of loaded and playState.
  if (state.loaded == 1 && state.playState == 2) state.playPause();  // pause while working

  Detection result;
  const core::PauseSettings settings = core::pauseSettingsFor(fineness);
  const std::filesystem::path source = toPath(mp3);
  // The lambda captures result, settings and source by reference; those locals live until
  // runWithProgress returns.
  state.ui.runWithProgress(
      QStringLiteral("正在根据停顿寻找句子：%1").arg(QFileInfo(mp3).fileName()),
      [&](const std::function<void(double)>& progress, const std::atomic<bool>& cancel) {
        media::LevelDecodeControl control;
        control.progress = progress;
        control.cancel = &cancel;
        result.decoded = media::decodeLevels(source, control);
        // Sentences are looked for only when the decode succeeded.
        if (result.decoded.ok) result.found = core::findSentences(result.decoded.levelsDb, settings);
      });

  // A cancel ends silently with nothing written.
  if (result.decoded.cancelled) return;
  if (!result.decoded.ok) {
    tell(state,
         QStringLiteral("无法读取声音：%1\r\n%2").arg(mp3, QString::fromStdString(result.decoded.error)),
         MessageIcon::Error);
    return;
  }
  switch (result.found.outcome) {
    case core::SentenceOutcome::Found: break;
    case core::SentenceOutcome::NoSound:
      tell(state, QStringLiteral("这个文件里听不到声音，没有生成字幕文件：%1").arg(mp3),
           MessageIcon::Warning);
      return;
    case core::SentenceOutcome::NoPauses:
      tell(state,
           QStringLiteral("这个文件里找不到句子之间的停顿（也许是音乐或连续的声音），"
                          "没有生成字幕文件：%1")
               .arg(mp3),
           MessageIcon::Warning);
      return;
  }

  // The transcript path is the LRC path with its last three characters replaced, e.g. lesson.lrc
  // becomes lesson.txt.
  QString txt = lrc;
  txt.chop(3);
  txt += QStringLiteral("txt");
  const std::vector<std::u16string> transcript = readTranscript(txt);
  const core::LessonLines lines = core::lessonLines(result.found.startsMs, transcript);
  // A nonzero result is an errno value; EEXIST, meaning a file appeared after the earlier check,
  // gets the same notice as that check, and anything else is shown with its strerror text.
  if (const int rc = core::writeNewLrc(toPath(lrc), lines.lines); rc != 0) {
    tell(state,
         rc == EEXIST ? QStringLiteral("已有同名字幕文件：%1\r\n不会覆盖它。").arg(lrc)
                      : QStringLiteral("无法写入字幕文件：%1\r\n%2")
                            .arg(lrc, QString::fromLocal8Bit(std::strerror(rc))),
         rc == EEXIST ? MessageIcon::Information : MessageIcon::Error);
    return;
  }
  if (const QString note = transcriptNote(lines, static_cast<int>(transcript.size())); !note.isEmpty()) {
    tell(state, note, MessageIcon::Information);
  }
  // The MP3 is opened only after the LRC has been written and any note shown.
  state.openFile(mp3);
}

}  // namespace app
