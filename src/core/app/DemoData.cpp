#include "DemoData.h"

#include "core/masterdata/MasterDataStore.h"
#include "core/masterdata/TextLists.h"
#include "core/scheduling/DutyStore.h"
#include "core/scheduling/Rotation.h"
#include "core/storage/Clock.h"
#include "core/storage/DatabaseSettings.h"
#include "core/storage/Schema.h"
#include "core/storage/ServerCheck.h"

#include <QDir>
#include <QFile>

namespace {
const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏",   "静",   "丽", "强", "磊", "军",
                              "洋", "勇", "艳", "杰",   "娟",   "涛", "明", "超", "秀英",
                              "霞", "平", "刚", "桂英", "建华", "文", "晨", "宇"};
const char* const kDuties[] = {"科主任", "副主任", "组长", "检验师", "检验士", "护士"};
const char* const kTitles[] = {"主任技师", "副主任技师", "主管技师", "技师", "技士"};

struct DemoPost {
    const char* name;
    double fee, bonus;
    bool enabled;
};
const DemoPost kPosts[9] = {
    {"检验夜班", 60, 20, true},   {"急诊检验", 50, 15, true},  {"微生物值班", 40, 10, true},
    {"输血科值班", 50, 15, true}, {"周末白班", 80, 20, true},  {"节假日值班", 100, 30, true},
    {"二线听班", 20, 5, true},    {"备用岗位八", 0, 0, false}, {"备用岗位九", 0, 0, false}};

// A small deterministic generator, so the same options always give the same department.
struct Lcg {
    quint32 state = 20261212;
    int next(int bound) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<quint32>(bound));
    }
};
} // namespace

bool fillDemoData(const QString& dataDir, const DemoOptions& options, DemoSummary* summary, QString* error) {
    // The data go where the program started on this folder would look for them: the local file, or the
    // server its database.ini names.
    QString problem;
    const DatabaseSettings settings =
        DatabaseSettingsFile::read(QDir(dataDir).filePath(QStringLiteral("database.ini")), &problem);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    const QString location = settings.location(QDir(dataDir).filePath(QStringLiteral("date/pbgl.mdb")));
    if (settings.onServer()) {
        const ServerCheck::Result server = ServerCheck::connect(location);
        if (!server.ok) {
            *error = server.reason;
            return false;
        }
        if (server.tables > 0) {
            *error = QStringLiteral("%1中已经有数据，演示数据只写入空的数据库。")
                         .arg(DatabaseSettings::describe(location));
            return false;
        }
    } else if (QFile::exists(location)) {
        *error = QStringLiteral("“%1”已经存在，演示数据只写入新的数据文件夹。")
                     .arg(QDir::toNativeSeparators(location));
        return false;
    }
    if (options.staff < 3 || options.years < 1) {
        *error = QStringLiteral("演示数据至少需要 3 名人员和 1 年记录。");
        return false;
    }
    if (!Schema::prepare(location, error))
        return false;
    Database db(QStringLiteral("demo"));
    if (!db.open(location)) {
        *error = db.lastError();
        return false;
    }
    // The file is new and nobody uses it yet: a crash costs a rerun, not data. Without the wait for the disk
    // after every saved month, and without a journal file made and removed for each, the generator's time
    // grows with the records it writes rather than with the disk's latency. A server keeps its own ways.
    if (!db.onServer() && (!db.exec(QStringLiteral("PRAGMA synchronous=OFF")) ||
                           !db.exec(QStringLiteral("PRAGMA journal_mode=MEMORY")))) {
        *error = db.lastError();
        return false;
    }
    MasterDataStore master(db);
    DutyStore duty(db);
    Lcg rng;
    *summary = {};
    summary->location = location;

    QList<int> enabledPosts;
    for (int i = 0; i < 9; ++i) {
        const DemoPost& p = kPosts[i];
        PostRecord record{
            i + 1,     QString::fromUtf8(p.name),
            p.fee,     p.bonus,
            p.enabled, QStringLiteral("交接班时核对标本和危急值登记。\n夜间急诊标本优先处理。")};
        if (!master.updatePost(record)) {
            *error = master.lastError();
            return false;
        }
        if (p.enabled)
            enabledPosts << i + 1;
    }
    summary->posts = enabledPosts.size();

    // Everybody serves on one post; every fourth person on two, every seventh on three; one in twelve
    // disabled.
    QHash<int, QList<QPair<int, QString>>> rotation;
    const bool ok = db.transaction([&] {
        for (int i = 0; i < options.staff; ++i) {
            StaffRecord s;
            s.name = QString::fromUtf8(kSurnames[rng.next(20)]) + QString::fromUtf8(kGiven[rng.next(26)]);
            s.duty = QString::fromUtf8(kDuties[rng.next(6)]);
            s.title = QString::fromUtf8(kTitles[rng.next(5)]);
            s.coefficient = 1 + rng.next(5) * 0.25;
            s.allowance = rng.next(6) * 100;
            s.bonus = true;
            s.disabled = i % 12 == 11;
            QList<int> posts{enabledPosts[i % enabledPosts.size()]};
            if (i % 4 == 0)
                posts << enabledPosts[(i / 4 + 3) % enabledPosts.size()];
            if (i % 7 == 0)
                posts << enabledPosts[(i / 7 + 5) % enabledPosts.size()];
            std::sort(posts.begin(), posts.end());
            posts.erase(std::unique(posts.begin(), posts.end()), posts.end());
            s.onDuty = true;
            s.postIds = TextLists::joinPostIds(posts);
            int id = 0;
            if (!master.addStaff(s, &id))
                return false;
            if (!s.disabled)
                for (int p : posts)
                    rotation[p].append({id, s.name});
        }
        return true;
    });
    if (!ok) {
        *error = db.lastError();
        return false;
    }
    summary->staff = options.staff;

    for (int post : enabledPosts) {
        QStringList names, ids;
        for (const auto& [id, name] : rotation.value(post)) {
            names << name;
            ids << QString::number(id);
        }
        if (!master.saveRotation(post, TextLists::joinArrow(names), TextLists::joinArrow(ids))) {
            *error = master.lastError();
            return false;
        }
    }

    const QDate last = options.lastMonth.isValid() ? options.lastMonth : Clock::today();
    QDate month = QDate(last.year(), last.month(), 1).addMonths(-(options.years * 12 - 1));
    for (; month <= last; month = month.addMonths(1)) {
        for (int post : enabledPosts) {
            const RotationRecord stored = master.rotation(post);
            const QList<RotationEntry> entries = Rotation::fromStored(stored.names, stored.ids);
            if (entries.isEmpty())
                continue;
            const int first = Rotation::proposeFirst(entries, duty.personOnDay(post, month.addDays(-1)));
            QList<int> staffIds;
            for (const RotationEntry& e : Rotation::buildMonth(entries, first, month.daysInMonth()))
                staffIds << e.staffId;
            bool already = false;
            if (!duty.saveMonth(post, month.year(), month.month(), staffIds, &already)) {
                *error = duty.lastError();
                return false;
            }
            summary->records += staffIds.size();
        }
    }
    // Years of records at once: the query planner needs fresh statistics to read them well. A server also
    // needs its visibility map, without which reads through an index visit every row's page; its own
    // background cleaning would get there a minute later.
    if (!db.exec(db.onServer() ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"))) {
        *error = db.lastError();
        return false;
    }
    return true;
}
