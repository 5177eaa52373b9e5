#pragma once

class CObjectListModel;
class QJsonArray;

// The message centre's list: the newest messages of the signed-in user.
namespace UserMessageList {

constexpr int kShown = 10;

// Merges a reply, newest first, into the list: another user's reply, or an empty one,
// replaces what is shown; messages already shown are not repeated, and only the newest
// kShown stay. The cost is one pass over the reply, whatever its length.
void merge(CObjectListModel &model, const QJsonArray &reply);

} // namespace UserMessageList
