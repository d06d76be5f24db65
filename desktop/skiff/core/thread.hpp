#pragma once
// Threads of our own: names, stack reservations, and the main thread's preparation.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "skiff/core/result.hpp"

namespace skiff {

// Names the calling thread for fatal reports and, where the system offers it, for the system.
void set_current_thread_name(std::string_view name);
std::string current_thread_name();  // "<unnamed>" when never named
unsigned long long current_thread_id();

// Prepares the main thread: its name "main", the stack-overflow reporter and the stack
// reserve that lets the report run.
void prepare_main_thread();

// Prepares a thread of ours so that a stack overflow on it is reported.
void prepare_thread_for_overflow_report();

// Runs `work` on a new thread named `name` whose stack is a reservation of `stack_bytes`, and
// waits for it. Fails when the thread cannot be created or joined.
Result<> run_on_new_thread(std::string name, std::size_t stack_bytes, std::function<void()> work);

}  // namespace skiff
