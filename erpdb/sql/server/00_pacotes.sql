-- The ERP's server packages on a PostgreSQL server, in PostgreSQL's own SQL: each package is a
-- schema of its own ("KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO" is
-- kolva_fin$pkg_titulo_receber.valor_aberto). Run before the schema scripts, so that the views that
-- call them can be made; their bodies read the tables only when called.
--
-- The session (company, rights, visible companies) is kept in settings of the connection:
--   kolva.empresa            the current company ("NULL" for none; unset: company 1)
--   kolva.no_insert/_update/_delete   1 = the user may not ("NULL" for none; unset: 0)
--   kolva.empresas_visiveis  the companies the user may see, ",1,2," (unset: every company)
-- Money is numeric, rounded to cents half away from zero as round() does.

CREATE SCHEMA IF NOT EXISTS kolva;
CREATE SCHEMA IF NOT EXISTS kolva_fin;
CREATE SCHEMA IF NOT EXISTS kolva$pkg_kolva;
CREATE SCHEMA IF NOT EXISTS kolva_fin$pkg_titulo_receber;

CREATE OR REPLACE FUNCTION kolva$pkg_kolva.setting(p_nome text, p_padrao text) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT coalesce(nullif(trim(current_setting(p_nome, true)), ''), p_padrao) $$;

CREATE OR REPLACE FUNCTION kolva$pkg_kolva.get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT CAST(nullif(kolva$pkg_kolva.setting('kolva.empresa', '1'), 'NULL') AS numeric) $$;
CREATE OR REPLACE FUNCTION kolva$pkg_kolva.get_no_insert() RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT CAST(nullif(kolva$pkg_kolva.setting('kolva.no_insert', '0'), 'NULL') AS numeric) $$;
CREATE OR REPLACE FUNCTION kolva$pkg_kolva.get_no_update() RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT CAST(nullif(kolva$pkg_kolva.setting('kolva.no_update', '0'), 'NULL') AS numeric) $$;
CREATE OR REPLACE FUNCTION kolva$pkg_kolva.get_no_delete() RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT CAST(nullif(kolva$pkg_kolva.setting('kolva.no_delete', '0'), 'NULL') AS numeric) $$;

CREATE OR REPLACE PROCEDURE kolva$pkg_kolva.set_empresa(p_empresa numeric)
LANGUAGE sql AS $$ SELECT set_config('kolva.empresa', coalesce(CAST(trunc(p_empresa) AS text), 'NULL'), false) $$;

-- 1 when the user may see the company (every company while no list is set), 0 for none.
CREATE OR REPLACE FUNCTION kolva.permissao_empresa(p_empresa numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_empresa IS NULL THEN 0
              WHEN kolva$pkg_kolva.setting('kolva.empresas_visiveis', '') = '' THEN 1
              WHEN position(',' || CAST(trunc(p_empresa) AS text) || ',' IN kolva$pkg_kolva.setting('kolva.empresas_visiveis', '')) > 0 THEN 1
              ELSE 0 END
$$;

-- Titles receivable. Received at a date: the gross amounts of the receipt rows dated up to it
-- (every row when the date is null); a title without receipt rows counts its VALOR_RECEBIDO once its
-- settlement date is reached. Open = amount - abatement - received, never below 0, and 0 once
-- settled (at a base date: settled on or before it). Fine and interest only for an open title past
-- its due date (CONFIG_KOLVA.CALCULO_MULTA "METODO_C": MULTA is the amount, else a percentage of the
-- open amount; CALCULO_MORA "METODO_C": MORA_DIARIA is a daily percentage of the open amount, else
-- the daily amount). Updated = open + fine + interest + expenses - the discount (DESCONTO percent of
-- the open amount) while the base date is within the discount date.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.dia(p_data timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', p_data) $$;

-- What a function worked out for one key, kept for the statements that ask for it again while they
-- see the same data: a list asks for several values of each row (open, updated, received...) and
-- the rate of its currency, each a call. The values are kept in a setting of the connection, headed
-- by the snapshot they were read under and the key ("<snapshot>|<key>|<values>"), and only while this
-- transaction has written nothing: a write gives the transaction its number, and another's commit
-- changes the snapshot, so what is kept always equals a fresh reading. The functions that read them
-- are SQL functions of one expression, which the server writes into the calling statement; the
-- reading and its keeping are in a PL/pgSQL function called when nothing is kept.
CREATE OR REPLACE FUNCTION kolva.__guarda(p_nome text, p_chave text, p_valores text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF pg_current_xact_id_if_assigned() IS NULL THEN
    RETURN set_config(p_nome, CAST(pg_current_snapshot() AS text) || '|' || p_chave || '|' || p_valores, false);
  END IF;
  RETURN NULL;
END $$;

-- Where a list's title is read from: a title of a whole key, in a transaction that has written
-- nothing, is read with its block (the 32 keys of key div 32) and the block kept in the setting
-- p_prefixo || (block mod 512), headed "<snapshot>|<block>|" and then the base date (p_base, as text)
-- — unless that setting holds this block, fresh, at another base date: then, as any other title, it
-- is read alone and nothing is kept (nome NULL).
CREATE OR REPLACE FUNCTION kolva.__bloco_de_valores(p_prefixo text, p_titulo numeric, p_base text,
  OUT nome text, OUT cabeca text, OUT de numeric, OUT quantos integer, OUT posicao integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  bloco numeric;
  kept text;
BEGIN
  de := p_titulo;
  quantos := 1;
  posicao := 1;
  IF p_titulo >= 0 AND p_titulo = pg_catalog.trunc(p_titulo) AND pg_current_xact_id_if_assigned() IS NULL THEN
    bloco := pg_catalog.div(p_titulo, 32);
    nome := p_prefixo || CAST(pg_catalog.mod(bloco, 512) AS text);
    cabeca := CAST(pg_current_snapshot() AS text) || '|' || CAST(bloco AS text) || '|';
    kept := coalesce(current_setting(nome, true), '');
    IF starts_with(kept, cabeca) AND split_part(split_part(kept, ';', 1), '|', 3) <> p_base THEN
      nome := NULL;
    ELSE
      de := bloco * 32;
      quantos := 32;
      posicao := CAST(pg_catalog.mod(p_titulo, 32) AS integer) + 1;
    END IF;
  END IF;
END $$;

-- The configuration's way of keeping a title's fine or daily interest (CALCULO_MULTA, CALCULO_MORA),
-- in capitals; '' when the configuration has no such value.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.calculo(p_coluna text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE v text;
BEGIN
  CASE upper(p_coluna)
    WHEN 'CALCULO_MULTA' THEN SELECT upper(trim(c.calculo_multa)) INTO v FROM kolva.config_kolva c LIMIT 1;
    WHEN 'CALCULO_MORA' THEN SELECT upper(trim(c.calculo_mora)) INTO v FROM kolva.config_kolva c LIMIT 1;
    ELSE
      BEGIN
        EXECUTE format('SELECT upper(trim(CAST(%I AS text))) FROM kolva.config_kolva LIMIT 1', lower(p_coluna)) INTO v;
      EXCEPTION WHEN undefined_column OR undefined_table THEN
        v := NULL;
      END;
  END CASE;
  RETURN coalesce(v, '');
END $$;

-- The values of a title at a base date (null: none), in the order of the kinds 'ARLUMJC' (open,
-- received, settled, updated, fine, interest, cancelled), from its row and the sums of its receipt
-- rows up to that date (n: how many it has at all). The ways of the fine and the interest are read
-- only for a title past its due date.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.__valores(
    p_valor numeric, p_abatimento numeric, p_valor_recebido numeric, p_baixa timestamp, p_vencimento timestamp,
    p_multa numeric, p_mora_diaria numeric, p_despesas numeric, p_desconto numeric, p_data_desconto timestamp,
    n bigint, p_bruto numeric, p_liquido numeric, p_cancelado numeric, v_base timestamp) RETURNS numeric[]
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_recebido numeric;
  v_liquido numeric := p_liquido;
  v_aberto numeric;
  v_dias numeric := 0;
  v_multa numeric := 0;
  v_mora numeric := 0;
  v numeric := 0;
BEGIN
  IF n = 0 THEN
    v_recebido := CASE WHEN v_base IS NULL OR p_baixa IS NULL OR p_baixa <= v_base THEN p_valor_recebido ELSE 0 END;
    v_liquido := v_recebido;
  ELSE
    v_recebido := p_bruto;
  END IF;
  IF p_baixa IS NOT NULL AND (v_base IS NULL OR p_baixa <= v_base) THEN
    v_aberto := 0;
  ELSE
    v_aberto := greatest(0, p_valor - p_abatimento - v_recebido);
  END IF;
  IF v_aberto > 0 THEN
    IF v_base IS NOT NULL AND p_vencimento IS NOT NULL THEN
      v_dias := greatest(0, round((extract(epoch FROM v_base) - extract(epoch FROM p_vencimento)) / 86400));
    END IF;
    IF v_dias > 0 THEN
      v_multa := round(CASE WHEN kolva_fin$pkg_titulo_receber.calculo('CALCULO_MULTA') = 'METODO_C' THEN p_multa
                            ELSE v_aberto * p_multa / 100 END, 2);
      v_mora := round(v_dias * CASE WHEN kolva_fin$pkg_titulo_receber.calculo('CALCULO_MORA') = 'METODO_C' THEN v_aberto * p_mora_diaria / 100
                                    ELSE p_mora_diaria END, 2);
    END IF;
    v := v_aberto + v_multa + v_mora + p_despesas;
    IF p_data_desconto IS NOT NULL AND v_base IS NOT NULL AND v_base <= p_data_desconto THEN
      v := v - round(v_aberto * p_desconto / 100, 2);
    END IF;
    v := round(greatest(0, v), 2);
  END IF;
  RETURN ARRAY[round(v_aberto, 2), round(v_recebido, 2), round(v_liquido, 2), v, v_multa, v_mora, round(p_cancelado, 2)];
END $$;

-- kind: 'A' open, 'R' received, 'L' settled, 'U' updated, 'M' fine, 'J' interest, 'C' cancelled.
-- A list asks for the values of thousands of titles, several each, one call at a time: the first
-- call for a title reads it with the titles of its block (the 32 keys of key div 32) in one query,
-- every kind at the base date (today without one) and without a base date, and keeps the block in a
-- setting of the connection (one of 512, by the block's number) as
--   "<snapshot>|<block>|<base>;<title 0>;<title 1>;...;<title 31>"
-- where a title is "<7 kinds at the base>|<7 kinds without one>" ('ARLUMJC' order) and an absent key
-- is empty. Kept only while this transaction has written nothing, as kolva.__guarda keeps: a write
-- gives the transaction its number and another's commit changes the snapshot, so what is read from
-- a block always equals a fresh reading. A key that is no whole number, or a base date other than
-- the kept block's, is read alone and not kept. __linha_lida reads and gives the title's record as
-- "<base>|<7 kinds at the base>|<7 kinds without one>" (null for a null key, "<base>|" for a key that
-- has no title); __valor_lido one kind of it.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.__linha_lida(p_titulo numeric, p_base timestamp) RETURNS text
LANGUAGE plpgsql STABLE
-- one plan for every block: planning the query anew for each block costs more than reading it
SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  v_base timestamp := coalesce(date_trunc('day', p_base), kolva_fin$pkg_titulo_receber.hoje());
  nome text;
  cabeca text;
  kept text;
  de numeric;
  quantos integer;
  posicao integer;
  registros text[];
BEGIN
  IF p_titulo IS NULL THEN RETURN NULL; END IF;
  SELECT b.nome, b.cabeca, b.de, b.quantos, b.posicao INTO nome, cabeca, de, quantos, posicao
    FROM kolva.__bloco_de_valores('kolva.valores_receber_', p_titulo, CAST(v_base AS text)) b;
  SELECT array_agg(coalesce(b.valores, '') ORDER BY i) INTO registros
    FROM generate_series(0, quantos - 1) i
    LEFT JOIN (
          SELECT x.sequencial_titulo_receber chave,
                   array_to_string(
                     kolva_fin$pkg_titulo_receber.__valores(x.valor, x.abatimento, x.valor_recebido, x.baixa, x.vencimento, x.multa,
                       x.mora_diaria, x.despesas, x.desconto, x.data_desconto, x.n, x.bruto, x.liquido, x.cancelado, v_base)
                     OPERATOR(pg_catalog.||)
                     -- without a base date nothing grows with time: __valores(..., NULL) in a few expressions
                     ARRAY[round(x.aberto, 2), round(x.recebido, 2), round(CASE WHEN x.n = 0 THEN x.recebido ELSE x.liquido_todos END, 2),
                           CASE WHEN x.aberto > 0 THEN round(greatest(0, x.aberto + x.despesas), 2) ELSE 0 END, 0, 0, round(x.cancelado, 2)],
                     '|') valores
              FROM (SELECT y.*, CASE WHEN y.baixa IS NOT NULL THEN 0 ELSE greatest(0, y.valor - y.abatimento - y.recebido) END aberto
                      FROM (SELECT t.sequencial_titulo_receber, coalesce(t.valor, 0) valor, coalesce(t.abatimento, 0) abatimento,
                                   coalesce(t.valor_recebido, 0) valor_recebido, date_trunc('day', t.data_baixa) baixa,
                                   date_trunc('day', t.data_vencimento) vencimento, coalesce(t.multa, 0) multa,
                                   coalesce(t.mora_diaria, 0) mora_diaria, coalesce(t.despesas, 0) despesas, coalesce(t.desconto, 0) desconto,
                                   date_trunc('day', t.data_desconto) data_desconto, coalesce(r.n, 0) n, coalesce(r.bruto, 0) bruto,
                                   coalesce(r.liquido, 0) liquido, coalesce(r.liquido_todos, 0) liquido_todos, coalesce(r.cancelado, 0) cancelado,
                                   CASE WHEN coalesce(r.n, 0) = 0 THEN coalesce(t.valor_recebido, 0) ELSE r.bruto_todos END recebido
                              FROM kolva_fin.titulo_receber t
                              LEFT JOIN (SELECT r.sequencial_titulo_receber, count(*) n,
                                                coalesce(sum(r.valor_bruto) FILTER (WHERE r.data IS NULL OR date_trunc('day', r.data) <= v_base), 0) bruto,
                                                coalesce(sum(r.valor_liquido) FILTER (WHERE r.data IS NULL OR date_trunc('day', r.data) <= v_base), 0) liquido,
                                                coalesce(sum(r.valor_bruto), 0) bruto_todos, coalesce(sum(r.valor_liquido), 0) liquido_todos,
                                                coalesce(sum(r.valor_bruto) FILTER (WHERE b.tipo = 'N'), 0) cancelado
                                           FROM kolva_fin.__recebimentos r LEFT JOIN kolva_fin.tipo_baixa b ON b.codigo_tipo_baixa = r.codigo_tipo_baixa
                                          WHERE r.sequencial_titulo_receber >= de AND r.sequencial_titulo_receber <= de + quantos - 1
                                          GROUP BY r.sequencial_titulo_receber) r ON r.sequencial_titulo_receber = t.sequencial_titulo_receber
                             WHERE t.sequencial_titulo_receber >= de AND t.sequencial_titulo_receber <= de + quantos - 1) y) x
      ) b ON b.chave = de + i;
  IF nome IS NOT NULL THEN
    kept := set_config(nome, cabeca || CAST(v_base AS text) || ';' || array_to_string(registros, ';'), false);
  END IF;
  RETURN CAST(v_base AS text) || '|' || coalesce(registros[posicao], '');
END $$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.__valor_lido(p_kind text, p_titulo numeric, p_base timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(CAST(nullif(split_part(kolva_fin$pkg_titulo_receber.__linha_lida(p_titulo, p_base), '|',
                                         coalesce(nullif(position(p_kind IN 'ARLUMJC'), 0), 4) + CASE WHEN p_base IS NULL THEN 8 ELSE 1 END),
                              '') AS numeric), 0)
$$;

-- The kept block of the title when it is fresh and at the base date asked (any, without one), else
-- __valor_lido: one expression, which the server writes into the calling statement.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.valor(p_kind text, p_titulo numeric, p_base timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_titulo IS NULL THEN 0
              WHEN p_titulo >= 0 AND p_titulo = pg_catalog.trunc(p_titulo) AND pg_current_xact_id_if_assigned() IS NULL
               AND starts_with(current_setting('kolva.valores_receber_' OPERATOR(pg_catalog.||)
                                               CAST(pg_catalog.mod(pg_catalog.div(p_titulo, 32), 512) AS text), true),
                               CAST(pg_current_snapshot() AS text) OPERATOR(pg_catalog.||) '|' OPERATOR(pg_catalog.||)
                               CAST(pg_catalog.div(p_titulo, 32) AS text) OPERATOR(pg_catalog.||) '|' OPERATOR(pg_catalog.||)
                               coalesce(CAST(date_trunc('day', p_base) AS text) OPERATOR(pg_catalog.||) ';', ''))
              THEN coalesce(CAST(nullif(split_part(split_part(current_setting('kolva.valores_receber_' OPERATOR(pg_catalog.||)
                                                                              CAST(pg_catalog.mod(pg_catalog.div(p_titulo, 32), 512) AS text), true),
                                                              ';', CAST(pg_catalog.mod(p_titulo, 32) AS integer) + 2),
                                                   '|', coalesce(nullif(position(p_kind IN 'ARLUMJC'), 0), 4)
                                                        + CASE WHEN p_base IS NULL THEN 7 ELSE 0 END), '') AS numeric), 0)
              ELSE kolva_fin$pkg_titulo_receber.__valor_lido(p_kind, p_titulo, p_base) END
$$;

-- A list asks for several kinds of each row: the engine reads the row's record once (__linha, in a
-- join of its own for each title key of the select list) and each call of a member takes its kind from
-- it (<member>__da_linha, the record first and then the member's own arguments). The record is the
-- kept block's entry of the title, fresh, whatever the block's base date (null when no fresh block
-- holds the title: the calls then read as valor() reads, and the first keeps the block at its own
-- base date); a kind at another base date than the record's is read as valor() reads it.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.__linha(p_titulo numeric) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_titulo IS NULL THEN NULL
              WHEN p_titulo >= 0 AND p_titulo = pg_catalog.trunc(p_titulo) AND pg_current_xact_id_if_assigned() IS NULL
               AND starts_with(current_setting('kolva.valores_receber_' OPERATOR(pg_catalog.||)
                                               CAST(pg_catalog.mod(pg_catalog.div(p_titulo, 32), 512) AS text), true),
                               CAST(pg_current_snapshot() AS text) OPERATOR(pg_catalog.||) '|' OPERATOR(pg_catalog.||)
                               CAST(pg_catalog.div(p_titulo, 32) AS text) OPERATOR(pg_catalog.||) '|')
              THEN split_part(split_part(current_setting('kolva.valores_receber_' OPERATOR(pg_catalog.||)
                                                         CAST(pg_catalog.mod(pg_catalog.div(p_titulo, 32), 512) AS text), true),
                                         ';', 1), '|', 3)
                   OPERATOR(pg_catalog.||) '|' OPERATOR(pg_catalog.||)
                   split_part(current_setting('kolva.valores_receber_' OPERATOR(pg_catalog.||)
                                              CAST(pg_catalog.mod(pg_catalog.div(p_titulo, 32), 512) AS text), true),
                              ';', CAST(pg_catalog.mod(p_titulo, 32) AS integer) + 2)
              END
$$;
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.__da_linha(p_linha text, p_kind text, p_titulo numeric, p_base timestamp)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN p_titulo IS NULL THEN 0
              WHEN p_linha IS NOT NULL AND (p_base IS NULL OR split_part(p_linha, '|', 1) = CAST(date_trunc('day', p_base) AS text))
              THEN coalesce(CAST(nullif(split_part(p_linha, '|', coalesce(nullif(position(p_kind IN 'ARLUMJC'), 0), 4)
                                                                 + CASE WHEN p_base IS NULL THEN 8 ELSE 1 END), '') AS numeric), 0)
              ELSE kolva_fin$pkg_titulo_receber.valor(p_kind, p_titulo, p_base) END
$$;

CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.hoje() RETURNS timestamp
LANGUAGE sql STABLE AS $$ SELECT date_trunc('day', CAST(statement_timestamp() AS timestamp)) $$;

-- The package's members over valor(): each with the title alone (at today's date for the amounts
-- that grow with time, else counting every receipt), with a base date, and with a currency (the
-- title's currency is the one counted).
DO $$
DECLARE
  m record;
  sem_data text;
BEGIN
  FOR m IN SELECT * FROM (VALUES ('valor_aberto', 'A', false, true), ('valor_recebido', 'R', false, true),
                                 ('valor_liquidado', 'L', false, true), ('valor_atualizado', 'U', true, true),
                                 ('valor_multa', 'M', true, false), ('valor_mora', 'J', true, false),
                                 ('valor_cancelado', 'C', false, false)) AS x(nome, tipo, hoje, com_moeda)
  LOOP
    sem_data := CASE WHEN m.hoje THEN 'kolva_fin$pkg_titulo_receber.hoje()' ELSE 'NULL' END;
    EXECUTE format('CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.%I(p_titulo numeric) RETURNS numeric '
                   'LANGUAGE sql STABLE AS %L', m.nome, format('SELECT kolva_fin$pkg_titulo_receber.valor(%L, p_titulo, %s)', m.tipo, sem_data));
    EXECUTE format('CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.%I(p_linha text, p_titulo numeric) RETURNS numeric '
                   'LANGUAGE sql STABLE AS %L', m.nome || '__da_linha',
                   format('SELECT kolva_fin$pkg_titulo_receber.__da_linha(p_linha, %L, p_titulo, %s)', m.tipo, sem_data));
    CONTINUE WHEN m.tipo = 'C';
    EXECUTE format('CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.%I(p_titulo numeric, p_base timestamp) RETURNS numeric '
                   'LANGUAGE sql STABLE AS %L', m.nome, format('SELECT kolva_fin$pkg_titulo_receber.valor(%L, p_titulo, p_base)', m.tipo));
    EXECUTE format('CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.%I(p_linha text, p_titulo numeric, p_base timestamp) '
                   'RETURNS numeric LANGUAGE sql STABLE AS %L', m.nome || '__da_linha',
                   format('SELECT kolva_fin$pkg_titulo_receber.__da_linha(p_linha, %L, p_titulo, p_base)', m.tipo));
    CONTINUE WHEN NOT m.com_moeda;
    EXECUTE format('CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.%I(p_titulo numeric, p_base timestamp, p_moeda numeric) '
                   'RETURNS numeric LANGUAGE sql STABLE AS %L', m.nome,
                   format('SELECT kolva_fin$pkg_titulo_receber.valor(%L, p_titulo, p_base)', m.tipo));
    EXECUTE format('CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.%I(p_linha text, p_titulo numeric, p_base timestamp, '
                   'p_moeda numeric) RETURNS numeric LANGUAGE sql STABLE AS %L', m.nome || '__da_linha',
                   format('SELECT kolva_fin$pkg_titulo_receber.__da_linha(p_linha, %L, p_titulo, p_base)', m.tipo));
  END LOOP;
END $$;
-- KOLVA_FIN.VALOR_RECEBIDO: the received value of a title, every receipt counted.
CREATE OR REPLACE FUNCTION kolva_fin.valor_recebido(p_titulo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT kolva_fin$pkg_titulo_receber.valor('R', p_titulo, NULL) $$;
