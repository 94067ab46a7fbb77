#!/usr/bin/env python3
"""Times what a user waits for in the real program on an X display.

Runs whole sessions of the Release program with its measuring hook on (ZBGL_SPEED_PROBE, see
bench/SpeedProbe.h): start-up, log in, open every page and window, quit through the exit question.
Every timed step is real X input sent by xdotool; the program reports when the input reached it and when
the windows it should change were painted. scripts/bench explains the method and calls this file.
Prints the end-to-end table for the first data folder and, with more than one, the growth table.
"""
import argparse
import json
import os
import select
import statistics
import subprocess
import sys
import time
import unicodedata

STARTUP = "start-up to login window"
LOGIN = "login: Enter to main window painted"
RSS = "peak memory of the session"

YEAR_OPENED = "a year opened in the tree"
# The steps whose work does not depend on how many years of records there are.
FLAT_IN_YEARS = {"open 值班记录 (tree)", "one month's calendar", YEAR_OPENED, "switch months",
                 "DutyAdjustWindow opened", "全科室月排班 page opened", "main page with today's duties",
                 "节假日设置 opened", "请假登记 opened"}


class Probe:
    """One running program with its measuring hook, driven over stdin and stdout."""

    def __init__(self, argv, window):
        env = dict(os.environ, ZBGL_SPEED_PROBE=window)
        self.spawned_ns = time.monotonic_ns()
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env)
        self.buffer = b""

    def line(self, timeout=60):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise RuntimeError("the program did not answer in time")
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                raise RuntimeError("the program ended unexpectedly")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def ask(self, command):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()
        return self.line()

    def step(self):
        words = self.line().split()
        if words[:2] == ["step", "timeout"]:
            raise RuntimeError("a step never painted its window")
        return int(words[1]) / 1000.0, int(words[2]), int(words[3]), int(words[4])

    def startup_ms(self):
        _, _, end_ns, _ = self.step()
        return (end_ns - self.spawned_ns) / 1e6

    def where(self, spec):
        answer = self.ask("where " + spec).split()
        if answer[0] != "at":
            raise RuntimeError("not on screen: " + spec)
        return answer[1], answer[2]

    def point_at(self, spec):
        x, y = self.where(spec)
        xdotool("mousemove", "--sync", x, y)
        self.ask("settle")

    def timed(self, kind, targets, *xdo):
        if self.ask("arm %s %s" % (kind, targets)) != "armed":
            raise RuntimeError("the probe did not arm")
        xdotool(*xdo)
        ms, _, _, lag = self.step()
        self.lags.append(lag)
        return ms

    def click(self, spec, targets):
        self.point_at(spec)
        return self.timed("click", targets, "click", "1")

    def double_click(self, spec, targets):
        self.point_at(spec)
        return self.timed("dclick", targets, "click", "--repeat", "2", "--delay", "60", "1")

    def key(self, name, targets):
        return self.timed("key", targets, "key", name)

    def plain_click(self, spec):
        self.point_at(spec)
        xdotool("click", "1")
        self.ask("settle")

    def expect(self, command):
        answer = self.ask(command)
        if answer != "ok":
            raise RuntimeError("%s: %s" % (command, answer))

    def end(self, timeout=30):
        """Waits for the program to end; returns its peak resident memory in MiB."""
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(self.proc.pid, os.WNOHANG)
            if pid:
                self.proc.returncode = os.waitstatus_to_exitcode(status)
                return usage.ru_maxrss / 1024.0
            if time.monotonic() > deadline:
                self.proc.kill()
                raise RuntimeError("the program did not end")
            time.sleep(0.02)


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def quit_program(p):
    """Quits as a user does: the close button, then 是 in the exit question."""
    p.plain_click("图形按钮_关闭")
    p.point_at("button:是")
    xdotool("click", "1")


def session(program, data_dir, start_only=False):
    """One user's session; returns {step: ms} and the largest input delivery lag seen. With start_only
    the session ends right after the login."""
    p = Probe([program, "--data-dir", data_dir], "LoginWindow")
    p.lags = []
    t = {}
    try:
        t[STARTUP] = p.startup_ms()
        p.plain_click("编辑框_登陆密码")
        xdotool("type", "--delay", "20", "8137")
        p.ask("settle")
        t[LOGIN] = p.key("Return", "MainWindow")
        if start_only:
            quit_program(p)
            t[RSS] = p.end()
            return t, max(p.lags) if p.lags else 0
        t["open 值班记录 (tree)"] = p.click("卷帘式菜单1/值班记录", "MainWindow")
        # The newest month, then December of the year before: both exist in any folder of two years or more.
        # The newest year comes with its months; the year before reads its months when it is opened.
        t["one month's calendar"] = p.click("树型框1/#0/#-1/#-1/#0", "MainWindow")
        p.plain_click("树型框1/#0/#-2")
        t[YEAR_OPENED] = p.key("Right", "MainWindow")
        t["switch months"] = p.click("树型框1/#0/#-2/#-1/#0", "MainWindow")
        # Second week, Wednesday: always a day of the month.
        t["DutyAdjustWindow opened"] = p.double_click("高级表格_值班表格/5,3", "DutyAdjustWindow")
        p.expect("close DutyAdjustWindow")
        t["查人员值班 page opened"] = p.click("菜单组_值班记录/查人员值班", "MainWindow")
        t["fee page opened"] = p.click("卷帘式菜单1/值班费统计", "MainWindow")
        p.expect("set 单选框_自定义 1")
        p.expect("set 日期框1 1900-01-01")
        p.expect("set 日期框2 2100-12-31")
        t["fees, all years"] = p.click("按钮_计算值班劳务费", "MainWindow")
        t["bonus page opened"] = p.click("菜单组_值班费统计/奖金分配助手", "MainWindow")
        p.expect("set 编辑框_分配金额总计 100000")
        # The allocation ends with its message; the user waits for the grid and the message.
        t["bonus allocation, all staff"] = p.click("按钮_一键分配", "MainWindow+QMessageBox")
        p.expect("close QMessageBox")
        t["值班次数统计 page opened"] = p.click("菜单组_值班费统计/值班次数统计", "MainWindow")
        p.expect("set 日期框_统计开始 1900-01-01")
        p.expect("set 日期框_统计结束 2100-12-31")
        t["值班次数统计, all years"] = p.click("按钮_统计次数", "MainWindow")
        p.plain_click("卷帘式菜单1/软件设置")
        t["节假日设置 opened"] = p.click("菜单组_软件设置/节假日设置", "HolidaysWindow")
        p.expect("close HolidaysWindow")
        t["操作记录 opened"] = p.click("菜单组_软件设置/操作记录", "HistoryWindow")
        p.expect("close HistoryWindow")
        # Back to the main page, whose table of today's and tomorrow's duties is read as it comes into view.
        t["main page with today's duties"] = p.click("卷帘式菜单1/基础设置", "MainWindow")
        t["StaffWindow opened"] = p.click("菜单组_基础设置/单位人员信息", "StaffWindow")
        p.expect("close StaffWindow")
        for item, page in (("值班岗位设置", "posts"), ("值班顺序设置", "rotation orders"),
                           ("软件自动排班", "automatic rota")):
            t["DutySettingsWindow, %s page" % page] = p.click("菜单组_基础设置/" + item, "DutySettingsWindow")
            p.expect("close DutySettingsWindow")
        t["全科室月排班 page opened"] = p.click("菜单组_基础设置/全科室月排班", "MainWindow")
        t["请假登记 opened"] = p.click("菜单组_基础设置/请假登记", "LeaveWindow")
        p.expect("close LeaveWindow")
        quit_program(p)
        t[RSS] = p.end()
    except Exception:
        p.proc.kill()
        p.proc.wait()
        raise
    return t, max(p.lags) if p.lags else 0


def bare_startup(program, with_text):
    p = Probe([program] + (["--with-text"] if with_text else []), "BareWindow")
    ms = p.startup_ms()
    p.proc.stdin.write(b"quit\n")
    p.proc.stdin.flush()
    p.end()
    return ms


def summary(values):
    v = sorted(values)
    return statistics.median(v), v[0], v[-1]


def fmt(ms):
    return "%8.1f" % ms


def pad(text, width):
    """Left-aligns text in a column of terminal cells; Chinese characters take two."""
    cells = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)
    return text + " " * max(0, width - cells)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--bare", required=True)
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--size", action="append", required=True, help="LABEL=DATA_DIR; the first gets the targets")
    ap.add_argument("--json", help="also write every measurement here")
    ap.add_argument("--generated", action="append", default=[],
                    help="LABEL=MS: how long the demo generator took for that size")
    ap.add_argument("--start-only", action="store_true",
                    help="time only the start-up and the login, then quit (a quick look at both)")
    args = ap.parse_args()

    sizes = [s.split("=", 1) for s in args.size]
    results = {}
    lag = 0
    for label, data_dir in sizes:
        runs = []
        for i in range(args.runs):
            t, run_lag = session(args.program, data_dir, args.start_only)
            lag = max(lag, run_lag)
            runs.append(t)
            print("  %s: session %d of %d done" % (label, i + 1, args.runs), file=sys.stderr)
        results[label] = {k: [r[k] for r in runs] for k in runs[0]}
    bare = [bare_startup(args.bare, False) for _ in range(args.runs)]
    bare_text = [bare_startup(args.bare, True) for _ in range(args.runs)]
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"sizes": results, "bare": bare, "bare_text": bare_text}, f, ensure_ascii=False, indent=1)

    label0 = sizes[0][0]
    r = results[label0]
    bare_med = summary(bare_text)[0]
    print()
    print("End to end on %s, %d sessions: from the input event to the window painted" % (label0, args.runs))
    print("%s %8s %8s %8s  %s" % (pad("step (ms)", 40), "median", "min", "max", "target"))
    missed = 0
    for step, values in r.items():
        med, lo, hi = summary(values)
        if step == RSS:
            met = hi < 120
            target = "peak < 120 MiB"
            print("%s %5.1fMiB %5.1fMiB %5.1fMiB  %s %s" % (pad(step, 40), med, lo, hi, target,
                                                           "met" if met else "MISSED"))
        else:
            if step == STARTUP:
                met, target = med <= 1.25 * bare_med, "<= 1.25 x bare window with text (%.1f ms)" % bare_med
            elif step == LOGIN:
                met, target = med < 100, "< 100 ms"
            else:
                met, target = med < 100, "< 100 ms"
            print("%s %s %s %s  %s %s" % (pad(step, 40), fmt(med), fmt(lo), fmt(hi), target,
                                          "met" if met else "MISSED"))
        missed += not met
    # The login must be quick on a department with many years of records too.
    for label, _ in sizes[1:]:
        med, lo, hi = summary(results[label][LOGIN])
        met = med < 100
        print("%s %s %s %s  %s %s" % (pad("login on " + label, 40), fmt(med), fmt(lo), fmt(hi), "< 100 ms",
                                      "met" if met else "MISSED"))
        missed += not met
    for name, values in (("bare Qt window", bare), ("bare Qt window with Chinese text", bare_text)):
        med, lo, hi = summary(values)
        print("%s %s %s %s  (yardstick)" % (pad("  start-up, " + name, 40), fmt(med), fmt(lo), fmt(hi)))
    print("largest delay from the X server's input time to the program: %d ms" % lag)

    if len(sizes) > 1:
        generated = dict(g.split("=", 1) for g in args.generated)
        rows = [(step, [summary(results[l][step])[0] for l, _ in sizes]) for step in r]
        if all(l in generated for l, _ in sizes):
            rows.append(("demo generator (ms)", [float(generated[l]) for l, _ in sizes]))
        staff0, years0 = (int(x) for x in label0.split("x"))
        print()
        print("Growth: medians per size (ms; MiB for memory) and their ratio to %s" % label0)
        print(pad("step", 40) + "".join("%10s" % l for l, _ in sizes) +
              "".join("%9s" % ("x" + l) for l, _ in sizes[1:]) + "  target")
        for step, meds in rows:
            ratios = [m / meds[0] for m in meds[1:]]
            verdicts = []
            for (l, _), ratio in zip(sizes[1:], ratios):
                staff, years = (int(x) for x in l.split("x"))
                if step in FLAT_IN_YEARS and staff == staff0:
                    limit = 1.5
                else:
                    limit = 1.25 * max(staff / staff0, years / years0)
                verdicts.append(ratio <= limit)
            rule = "flat in years" if step in FLAT_IN_YEARS else "at most linear"
            print(pad(step, 40) + "".join("%10.1f" % m for m in meds) + "".join("%9.2f" % x for x in ratios) +
                  "  %s %s" % (rule, "met" if all(verdicts) else "MISSED"))
            missed += not all(verdicts)
        print("(flat: at most 1.5x when only the years grow; linear: at most 1.25x the growth of the data)")
    print()
    print("every end-to-end target met" if missed == 0 else "%d end-to-end targets MISSED" % missed)


if __name__ == "__main__":
    main()
