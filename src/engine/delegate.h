// SPDX-License-Identifier: MIT
#pragma once
/// Handlers that compare equal by receiver and member function (or by free
/// function), and multicast lists of them with copy-on-write snapshots.
///
/// Subscribing twice calls twice; removing takes out the last equal handler.
/// A multicast invocation walks the list as it was when the invocation began,
/// so handlers may add or remove handlers (themselves included) while it runs.
/// Neither creating a bound handler nor invoking a list allocates. A list
/// allocates when it first gets a handler and when it grows past its largest
/// size; an edit during an invocation of it goes to a spare list kept as large
/// as the list itself, and allocates only when invocations of the list are
/// nested inside each other's edits.
///
/// Lifetime rule: a handler never outlives its receiver in a long-lived list.
/// A receiver that derives from `HandlerReceiver` (every component does) is
/// noted by each `HandlerHolder` that keeps a handler bound to it, and its
/// destruction takes those handlers out of every such holder, whatever
/// destroys it. A holder is something that lives longer than any receiver it
/// notes (the event bus's channels, which live as long as their thread). Handlers
/// bound to anything else (plain objects, callables) are the binder's to
/// remove before the receiver goes.

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class HandlerReceiver;

/// Keeps handlers bound to receivers and drops them when a receiver goes; it
/// must live longer than every receiver it has noted.
class HandlerHolder {
 public:
  /// Takes out every handler bound to `receiver`, which is being destroyed.
  virtual void ReleaseReceiver(const HandlerReceiver& receiver) = 0;

 protected:
  ~HandlerHolder() = default;
};

/// A receiver whose handlers leave every holder that noted it when it is
/// destroyed. A copy (a cloned component) is held by nobody: its handlers are
/// its own to subscribe.
class HandlerReceiver {
 public:
  HandlerReceiver() = default;
  HandlerReceiver(const HandlerReceiver&) {}
  HandlerReceiver& operator=(const HandlerReceiver&) { return *this; }

  /// Called by a holder when it takes a handler bound to this receiver; a
  /// holder noted before is not noted again (so re-subscribing allocates
  /// nothing).
  void NoteHolder(HandlerHolder& holder) {
    for (HandlerHolder* h : holders_)
      if (h == &holder) return;
    holders_.push_back(&holder);
  }

 protected:
  ~HandlerReceiver() {
    for (HandlerHolder* h : holders_) h->ReleaseReceiver(*this);
  }

 private:
  std::vector<HandlerHolder*> holders_;
};

template <class... Args>
class Delegate {
 public:
  Delegate() = default;

  /// A handler bound to `receiver` and its member function `Method`.
  template <auto Method, class T>
  static Delegate From(T* receiver) {
    Delegate d;
    d.receiver_ = receiver;
    d.invoke_ = [](const Delegate& self, Args... args) {
      (static_cast<T*>(self.receiver_)->*Method)(std::forward<Args>(args)...);
    };
    d.identity_ = reinterpret_cast<const void*>(&Identity<Method>::tag);
    if constexpr (std::is_convertible_v<T*, HandlerReceiver*>)
      d.tracked_ = [](void* r) -> HandlerReceiver* { return static_cast<T*>(r); };
    return d;
  }

  /// A handler bound to a free (static) function.
  template <auto Function>
  static Delegate From() {
    Delegate d;
    d.invoke_ = [](const Delegate&, Args... args) { Function(std::forward<Args>(args)...); };
    d.identity_ = reinterpret_cast<const void*>(&Identity<Function>::tag);
    return d;
  }

  /// A handler around any callable; equal only to copies of itself. Allocates once.
  template <class F>
  static Delegate FromCallable(F&& f) {
    using Fn = std::decay_t<F>;
    Delegate d;
    auto holder = std::make_shared<Fn>(std::forward<F>(f));
    d.receiver_ = holder.get();
    d.owned_ = std::move(holder);
    d.invoke_ = [](const Delegate& self, Args... args) {
      (*static_cast<Fn*>(self.receiver_))(std::forward<Args>(args)...);
    };
    d.identity_ = d.receiver_;
    return d;
  }

  explicit operator bool() const { return invoke_ != nullptr; }
  void operator()(Args... args) const {
    if (invoke_) invoke_(*this, std::forward<Args>(args)...);
  }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.receiver_ == b.receiver_ && a.identity_ == b.identity_;
  }

  /// The object the handler is bound to (null for free functions).
  void* Receiver() const { return receiver_; }
  /// The receiver as a `HandlerReceiver`, when it is one (a component); null
  /// for other receivers, free functions and callables.
  HandlerReceiver* TrackedReceiver() const { return tracked_ ? tracked_(receiver_) : nullptr; }
  /// Rebinds a member handler to another receiver of the same type (used when
  /// cloning an object whose handlers point inside it).
  void RebindReceiver(void* receiver) {
    if (!owned_) receiver_ = receiver;
  }

 private:
  template <auto F>
  struct Identity {
    static constexpr char tag = 0;
  };

  void* receiver_ = nullptr;
  void (*invoke_)(const Delegate&, Args...) = nullptr;
  const void* identity_ = nullptr;
  /// Finds the receiver's `HandlerReceiver` base (follows a rebinding).
  HandlerReceiver* (*tracked_)(void*) = nullptr;
  std::shared_ptr<void> owned_;
};

/// An ordered list of handlers; the same handler may appear more than once.
template <class... Args>
class MulticastDelegate {
 public:
  using Handler = Delegate<Args...>;

  MulticastDelegate() = default;
  /// A copy (a cloned component's) has lists of its own, so that its edits
  /// never need to copy a list it would share with the original.
  MulticastDelegate(const MulticastDelegate& other) {
    if (!other.list_) return;
    list_ = std::make_shared<std::vector<Handler>>(*other.list_);
    spare_ = std::make_shared<std::vector<Handler>>();
    spare_->reserve(list_->capacity());
  }
  MulticastDelegate& operator=(const MulticastDelegate& other) {
    if (this != &other) {
      MulticastDelegate copy(other);
      // A walk in progress keeps the lists it holds.
      list_ = std::move(copy.list_);
      spare_ = std::move(copy.spare_);
    }
    return *this;
  }
  MulticastDelegate(MulticastDelegate&&) noexcept = default;
  MulticastDelegate& operator=(MulticastDelegate&&) noexcept = default;

  void Add(const Handler& h) {
    if (!h) return;
    Writable().push_back(h);
    // The spare keeps up with the list, so that the next edit during a walk
    // fits in it (one not walked now: a walked list must not move).
    if (spare_.use_count() == 1 && spare_->capacity() < list_->capacity()) spare_->reserve(list_->capacity());
  }

  /// Removes the last handler equal to `h`; does nothing if there is none.
  void Remove(const Handler& h) {
    if (!list_) return;
    for (size_t i = list_->size(); i-- > 0;) {
      if ((*list_)[i] == h) {
        auto& w = Writable();
        w.erase(w.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }

  /// Removes every handler bound to `receiver`; returns how many went.
  size_t RemoveBoundTo(const HandlerReceiver& receiver) {
    if (!list_) return 0;
    auto bound = [&receiver](const Handler& h) { return h.TrackedReceiver() == &receiver; };
    const auto found = std::count_if(list_->begin(), list_->end(), bound);
    if (found == 0) return 0;
    auto& w = Writable();
    w.erase(std::remove_if(w.begin(), w.end(), bound), w.end());
    return static_cast<size_t>(found);
  }

  void Clear() { list_.reset(); }
  bool Empty() const { return !list_ || list_->empty(); }
  size_t Count() const { return list_ ? list_->size() : 0; }

  /// Calls every handler of the list as it is now, in order.
  void Invoke(Args... args) const {
    if (!list_ || list_->empty()) return;
    std::shared_ptr<const std::vector<Handler>> snapshot = list_;
    for (const Handler& h : *snapshot) h(args...);
    // Edited during the walk: the walked list is kept for the next copy, and
    // lets its handlers go now, as it would have gone itself.
    if (snapshot == spare_ && spare_.use_count() == 2) spare_->clear();
  }

  const std::vector<Handler>* Handlers() const { return list_.get(); }

  /// Gives the cloning code a chance to rebind handlers whose receivers moved.
  template <class Fn>
  void ForEachHandler(Fn&& fn) {
    if (!list_) return;
    for (auto& h : Writable()) fn(h);
  }

 private:
  std::vector<Handler>& Writable() {
    if (!list_) {
      list_ = std::make_shared<std::vector<Handler>>();
      // Made with the list, while making it allocates anyway.
      if (spare_.use_count() != 1) spare_ = std::make_shared<std::vector<Handler>>();
    } else if (list_.use_count() > 1) {
      // Someone is walking the current list: leave it to them, edit a copy.
      // The spare (or the list given up last time) is reused once nobody
      // walks it, so a handler that comes and goes inside a call allocates
      // nothing.
      if (spare_.use_count() == 1) {
        *spare_ = *list_;
        std::swap(list_, spare_);
      } else {
        spare_ = list_;
        list_ = std::make_shared<std::vector<Handler>>(*list_);
      }
    }
    return *list_;
  }

  std::shared_ptr<std::vector<Handler>> list_;
  /// Where the next edit during a walk goes: made with the list and kept as
  /// large as it, or the list such an edit gave up last time.
  mutable std::shared_ptr<std::vector<Handler>> spare_;
};

}  // namespace engine
