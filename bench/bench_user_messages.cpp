// The message centre merging a reply of 200,000 messages against one of 2,000 in the same
// run: one pass over the reply gives a ratio of about 100; the growth check allows 150.
#include "BenchSupport.h"
#include "CObjectListModel.h"
#include "UserMessageList.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int kSmall = 2000;
constexpr int kLarge = 200000;

double mergeMs(int count)
{
    QJsonArray reply;
    for (int id = count; id > 0; --id)
        reply.append(QJsonObject{{"uid", 1}, {"id", id}, {"status", 0}, {"title", QString::number(id)}});
    CObjectListModel model;
    // A poll after the first: the newest are shown already.
    UserMessageList::merge(model, reply);
    return bench::timeMs([&] { UserMessageList::merge(model, reply); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Pairs pairs = bench::alternate([] { return mergeMs(kLarge); }, [] { return mergeMs(kSmall); });
    bench::report("growth: merge 200000 messages", "ms", pairs, "the same for 2000 (at most 150x)");
    return 0;
}
