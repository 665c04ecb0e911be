"""The program's own texts, byte for byte, shared by the Python test suites:
the commit type menu, the six prompts, the line written when the input ends
before a required answer and the lines written when memory runs out."""

COMMIT_TYPES = [
    ("feat", "新的功能"),
    ("fix", "修补错误"),
    ("docs", "文档修改"),
    ("style", "格式变化"),
    ("refactor", "重构代码"),
    ("perf", "性能提高"),
    ("test", "测试用例"),
    ("chore", "构建变动"),
]
MENU_LINES = [f"[{i}] {name}:\t{desc}"
              for i, (name, desc) in enumerate(COMMIT_TYPES, 1)]
P_TYPE = "选择或输入一个提交类型(必填): "
P_SCOPE = "说明本次提交的影响范围(必填): "
P_SUBJECT = "对本次提交进行简短描述(必填): "
P_BODY = "对本次提交进行完整描述(选填): "
P_BREAKING = ("如果当前代码版本与上一版本不兼容, "
              "对变动、变动的理由及迁移的方法进行描述(选填): ")
P_CLOSES = "如果本次提交针对某个issue, 列出关闭的issues(选填): "
INPUT_ENDED = "输入已结束, 提交已取消\n"
# Above the menu when the answers start from a commit git refused; after
# git's report when it refused one.
REFUSED_BACK = "上次未完成的提交已恢复, 各回答从其内容开始"
REFUSED_KEPT = "提交未被记录, 下次运行将从这些回答开始"
# Above the menu when that record is too large to read.
RECORD_TOO_LARGE = "上次未完成的提交记录超过 1 MiB, 已忽略"
# Memory ran out before git ran; or while git's report was collected, shown
# after the part that was kept.
OUT_OF_MEMORY = "malloc: cannot allocate memory\n"
REPORT_CUT = "git report cut short: cannot allocate memory\n"


def dropped_lines_notice(comment: str, lines) -> str:
    """The line that names the lines of the answers git will drop after its
    editor (those that start with its comment character `comment`)."""
    quoted = ", ".join('"' + l + '"' for l in lines)
    return (f'注意: 以 "{comment}" 开头的行将在编辑器关闭后被 git 删除: {quoted}; '
            "用 git commit --no-edit 提交可保留这些行")


# Ctrl-X Ctrl-E: a one-line answer kept only the editor's first line; no
# editor could be run; the editor failed.
EDITOR_REST_LEFT_OUT = "此回答只有一行, 编辑器中第一行之后的内容已略去"
EDITOR_NOT_FOUND = "找不到编辑器, 回答未改变"
EDITOR_EXITED = "编辑器退出状态为 {}, 回答未改变"
EDITOR_KILLED = "编辑器被信号 {} 终止, 回答未改变"
