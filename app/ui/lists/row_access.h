#pragma once

/// Gives the lists whose rows paint their own buttons (the transfer list, the recycle bin) to
/// screen readers: every row a list item with its name, its state (selected, current) and the
/// row's actions (暂停, 继续, 删除, 还原, …) as actions that can be done from there.
namespace RowAccess {

/// Installs the factory that makes those lists' accessible interfaces (once per process): of
/// every RowListView and RowTreeView, whose actions are their RowKeys'.
void install();

} // namespace RowAccess
