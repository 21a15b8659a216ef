-- Players, their tickets and runs, the verification queue and the boards.
-- Secrets (tokens, tickets) are kept only as SHA-256 hashes.

CREATE TABLE players (
  id text PRIMARY KEY,
  token_hash bytea NOT NULL,
  name text NOT NULL,
  -- The name case-folded: two players never share a name, ignoring case.
  name_key text NOT NULL UNIQUE,
  created timestamptz NOT NULL,
  hidden boolean NOT NULL DEFAULT false
);

CREATE TABLE tickets (
  id text PRIMARY KEY,
  secret_hash bytea NOT NULL,
  player_id text NOT NULL REFERENCES players ON DELETE CASCADE,
  -- The seed's 64 bits as PostgreSQL's signed bigint holds them.
  seed bigint NOT NULL,
  created timestamptz NOT NULL,
  expires timestamptz NOT NULL,
  used boolean NOT NULL DEFAULT false
);
CREATE INDEX tickets_player ON tickets (player_id);
CREATE INDEX tickets_expires ON tickets (expires);

CREATE TABLE runs (
  id text PRIMARY KEY,
  player_id text NOT NULL REFERENCES players ON DELETE CASCADE,
  seed bigint NOT NULL,
  version text NOT NULL,
  status text NOT NULL CHECK (status IN ('pending', 'accepted', 'rejected')),
  reason text,
  score integer,
  coins integer,
  submitted timestamptz NOT NULL,
  verified timestamptz,
  hidden boolean NOT NULL DEFAULT false
);
CREATE INDEX runs_player ON runs (player_id);
CREATE INDEX runs_rejected ON runs (verified DESC) WHERE status = 'rejected';

CREATE TABLE replays (
  run_id text PRIMARY KEY REFERENCES runs ON DELETE CASCADE,
  bytes bytea NOT NULL
);

-- Runs waiting for a worker. A worker holds its row locked (FOR UPDATE SKIP
-- LOCKED) for the whole verification and deletes it in the transaction that
-- writes the verdict, so a worker that dies leaves the row to the next one.
CREATE TABLE verify_queue (
  run_id text PRIMARY KEY REFERENCES runs ON DELETE CASCADE,
  queued timestamptz NOT NULL
);
CREATE INDEX verify_queue_order ON verify_queue (queued, run_id);

-- One entry per player and period: the best accepted, visible run. kind is
-- 0 for all time, 1 for a day, 2 for a week; starts is the period's start
-- (1970-01-01 for all time).
CREATE TABLE board_entries (
  kind smallint NOT NULL,
  starts timestamptz NOT NULL,
  player_id text NOT NULL REFERENCES players ON DELETE CASCADE,
  score integer NOT NULL,
  verified timestamptz NOT NULL,
  run_id text NOT NULL REFERENCES runs ON DELETE CASCADE,
  PRIMARY KEY (kind, starts, player_id)
);
CREATE INDEX board_order ON board_entries (kind, starts, score DESC, verified, run_id);

-- How many entries of a board have each score, kept by a trigger: a rank is
-- the sum of the counts above a score plus the ties verified earlier, so it
-- never walks the entries above it.
CREATE TABLE board_counts (
  kind smallint NOT NULL,
  starts timestamptz NOT NULL,
  score integer NOT NULL,
  n bigint NOT NULL,
  PRIMARY KEY (kind, starts, score)
);

CREATE FUNCTION board_counts_keep() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    UPDATE board_counts SET n = n - 1
      WHERE kind = OLD.kind AND starts = OLD.starts AND score = OLD.score;
    DELETE FROM board_counts
      WHERE kind = OLD.kind AND starts = OLD.starts AND score = OLD.score AND n = 0;
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    INSERT INTO board_counts (kind, starts, score, n) VALUES (NEW.kind, NEW.starts, NEW.score, 1)
      ON CONFLICT (kind, starts, score) DO UPDATE SET n = board_counts.n + 1;
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER board_counts_keep AFTER INSERT OR UPDATE OF score OR DELETE ON board_entries
  FOR EACH ROW EXECUTE FUNCTION board_counts_keep();
