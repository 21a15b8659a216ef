-- A run's board entries, found without walking the boards: the pruning of
-- old replays asks of each run whether it is on any board, and a run or a
-- player deleted takes its entries with it (the foreign key's cascade).
CREATE INDEX board_entries_run ON board_entries (run_id);
