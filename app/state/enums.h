#pragma once

/// Column of the file list's sort order.
enum class SortField { Name, Size, Modified, Type };
enum class SortDir { Asc, Desc };
/// Table or tiles; remembered as "list" or "grid".
enum class ViewMode { List, Grid };
/// The page the home screen shows.
enum class HomeSection { Files, Pictures, Videos, Docs, Transfer, Trash, Settings };
/// The file type of a type page.
enum class CategoryKind { Picture, Video, Document };
