/*
 * Holds every text in a static map from string number to a UTF-16 literal and substitutes
 * arguments into them. stringText looks up a number and converts its literal. formatText walks a
 * pattern once, from left to right, and replaces placeholders in order.
 */
#include "app/string_table.h"

#include <map>

namespace app {

namespace {

const std::map<int, const char16_t*>& texts() {
  // A function-local static is built on the first call only; the stored pointers refer to literals
  // with static storage, so they stay valid.
  static const std::map<int, const char16_t*> table = {
      {103, u"Tivrano英语复读机 2.0.5"},
      {110, u"打开mp3文件"},
      {111, u"播放（↓）"},
      {112, u"暂停（↓）"},
      {113, u"停止（F4）"},
      {114, u"上一句（←）"},
      {115, u"下一句（→）"},
      {116, u"复读当前句（↑）"},
      {117, u"指针"},
      {118, u"句序"},
      {119, u"文本"},
      {120, u"还未载入mp3文件"},
      {121, u"已载入mp3文件"},
      {122, u"播放中…"},
      {123, u"暂停播放"},
      {124, u"已停止播放"},
      {125, u"▼▼"},
      {126, u"播放 \t ↓"},
      {127, u"暂停 \t ↓"},
      {128, u"载入失败：\r\n%s"},
      {129, u"读取字幕文件失败：\r\n%S"},
      {130, u"字幕文件内容有误：\r\n%s"},
      {131, u"缺少同名字幕文件：\r\n%s\r\n\r\n（请到官网下载含字幕的听力资料）"},
      {135, u"播放失败：\r\n%s"},
      {136, u"播放异常：\r\n%s"},
      {137, u"此版本已经被废弃"},
      {138, u"已发布新版本"},
      {139, u"文件有缺失，请重装本软件"},
      {140, u"文件有缺失，请重新安装本软件"},
      {141, u"系统环境（DirectX）或声卡有问题，请检查或重装"},
      {144, u"字幕时间"},
      {145, u"是否保存对字幕所做的修改？\r\n%s"},
      {146, u"字幕保存失败：\r\n%S\r\n\r\n（请检查您是否有目标文件夹的写入权限）"},
      {1003, u"两行为一句（奇数行为句头）"},
      {1004, u"两行为一句（偶数行为句头）"},
      {1005, u"一行为一句"},
      {1007, u"取消窗口置顶"},
      {1009, u"窗口置顶"},
      {1016, u"上一句（←）"},
      {1017, u"下一句（→）"},
      {1018, u"播放原声（↑）"},
      {1019, u"播放录音（Tab）"},
      {1020, u"开始录音（↓）"},
      {1021, u"结束录音（↓）"},
      {1022, u"跟读对比"},
      {1023, u"退出（Esc）"},
      {1024, u"就绪"},
      {1025, u"正在播放原声…"},
      {1026, u"正在播放录音…"},
      {1027, u"正在录音…"},
      {1030, u"找不到录音设备"},
      {1032, u"播放原声失败：\r\n%s"},
      {1033, u"播放录音失败：\r\n%s"},
      {1034, u"录音失败：\r\n%s"},
      {1048, u"运行异常：\r\n%s"},
      {1050, u"跟读对比（Tab）"},
      {1052, u"使用提示  →  （1）网上的资料良莠不齐，有些资料字幕不同步。（2）在字幕行上点击鼠标右键，可弹出复制、编辑、跳转菜单。"},
      {1053, u"提前%d毫秒"},
      {1054, u"延后%d毫秒"},
      {1055, u"请指定录音存放位置"},
      {1056, u"请不要自我覆盖"},
      {1057, u"文件创建失败：\r\n%S\r\n\r\n（请检查您是否有目标文件夹的写入权限）"},
      {1058, u"切割完成"},
      {1059, u"切割出的片段存放于："},
  };
  return table;
}

}  // namespace

QString stringText(int id) {
  const auto& table = texts();
  auto it = table.find(id);
  // An unknown number gives a null QString; formatting it yields an empty string.
  return it == table.end() ? QString() : QString::fromUtf16(it->second);
}

// For example, formatText("提前%d毫秒", {"50"}) gives "提前50毫秒". "%%" is no escape: the first "%" is
// copied and the second may start a placeholder. A trailing "%" and other letters after "%" are
// copied as they are.
QString formatText(const QString& pattern, const QStringList& args) {
  QString out;
  qsizetype next = 0;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'%' && i + 1 < pattern.size()) {
      const QChar k = pattern[i + 1];
      if (k == u's' || k == u'S' || k == u'd') {
        // A placeholder without an argument is dropped, and surplus arguments are ignored.
        if (next < args.size()) out += args[next];
        ++next;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace app
