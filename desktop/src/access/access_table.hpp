#pragma once
// The access table: which commands pages may call, from which windows and origins.
// (Declared here for start-up; its content and look-ups are the access module's.)
namespace corvanta::access {

class AccessTable;
AccessTable build_access_table();

}  // namespace corvanta::access
