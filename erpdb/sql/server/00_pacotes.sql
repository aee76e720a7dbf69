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

CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.calculo(p_coluna text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE v text;
BEGIN
  EXECUTE format('SELECT upper(trim(CAST(%I AS text))) FROM kolva.config_kolva LIMIT 1', lower(p_coluna)) INTO v;
  RETURN coalesce(v, '');
EXCEPTION WHEN undefined_column OR undefined_table THEN
  RETURN '';
END $$;

-- kind: 'A' open, 'R' received, 'L' settled, 'U' updated, 'M' fine, 'J' interest, 'C' cancelled.
CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.valor(p_kind text, p_titulo numeric, p_base timestamp) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  t record;
  n bigint;
  v_bruto numeric;
  v_liquido numeric;
  v_cancel numeric;
  v_recebido numeric;
  v_aberto numeric;
  v_dias numeric := 0;
  v_multa numeric := 0;
  v_mora numeric := 0;
  v numeric;
  v_base timestamp := date_trunc('day', p_base);
BEGIN
  IF p_titulo IS NULL THEN RETURN 0; END IF;
  SELECT coalesce(valor, 0) valor, coalesce(abatimento, 0) abatimento, coalesce(valor_recebido, 0) valor_recebido,
         date_trunc('day', data_baixa) baixa, date_trunc('day', data_vencimento) vencimento, coalesce(multa, 0) multa,
         coalesce(mora_diaria, 0) mora_diaria, coalesce(despesas, 0) despesas, coalesce(desconto, 0) desconto,
         date_trunc('day', data_desconto) data_desconto
    INTO t FROM kolva_fin.titulo_receber WHERE sequencial_titulo_receber = p_titulo;
  IF NOT FOUND THEN RETURN 0; END IF;
  SELECT count(*),
         coalesce(sum(r.valor_bruto) FILTER (WHERE v_base IS NULL OR r.data IS NULL OR date_trunc('day', r.data) <= v_base), 0),
         coalesce(sum(r.valor_liquido) FILTER (WHERE v_base IS NULL OR r.data IS NULL OR date_trunc('day', r.data) <= v_base), 0),
         coalesce(sum(r.valor_bruto) FILTER (WHERE b.tipo = 'N'), 0)
    INTO n, v_bruto, v_liquido, v_cancel
    FROM kolva_fin.__recebimentos r LEFT JOIN kolva_fin.tipo_baixa b ON b.codigo_tipo_baixa = r.codigo_tipo_baixa
   WHERE r.sequencial_titulo_receber = p_titulo;
  IF n = 0 THEN
    v_recebido := CASE WHEN v_base IS NULL OR t.baixa IS NULL OR t.baixa <= v_base THEN t.valor_recebido ELSE 0 END;
    v_liquido := v_recebido;
  ELSE
    v_recebido := v_bruto;
  END IF;
  IF p_kind = 'R' THEN RETURN round(v_recebido, 2); END IF;
  IF p_kind = 'L' THEN RETURN round(v_liquido, 2); END IF;
  IF p_kind = 'C' THEN RETURN round(v_cancel, 2); END IF;
  IF t.baixa IS NOT NULL AND (v_base IS NULL OR t.baixa <= v_base) THEN
    v_aberto := 0;
  ELSE
    v_aberto := greatest(0, t.valor - t.abatimento - v_recebido);
  END IF;
  IF p_kind = 'A' THEN RETURN round(v_aberto, 2); END IF;
  IF v_aberto <= 0 THEN RETURN 0; END IF;
  IF v_base IS NOT NULL AND t.vencimento IS NOT NULL THEN
    v_dias := greatest(0, round((extract(epoch FROM v_base) - extract(epoch FROM t.vencimento)) / 86400));
  END IF;
  IF v_dias > 0 THEN
    v_multa := round(CASE WHEN kolva_fin$pkg_titulo_receber.calculo('CALCULO_MULTA') = 'METODO_C' THEN t.multa
                        ELSE v_aberto * t.multa / 100 END, 2);
  END IF;
  v_mora := round(v_dias * CASE WHEN kolva_fin$pkg_titulo_receber.calculo('CALCULO_MORA') = 'METODO_C' THEN v_aberto * t.mora_diaria / 100
                            ELSE t.mora_diaria END, 2);
  IF p_kind = 'M' THEN RETURN v_multa; END IF;
  IF p_kind = 'J' THEN RETURN v_mora; END IF;
  v := v_aberto + v_multa + v_mora + t.despesas;
  IF t.data_desconto IS NOT NULL AND v_base IS NOT NULL AND v_base <= t.data_desconto THEN
    v := v - round(v_aberto * t.desconto / 100, 2);
  END IF;
  RETURN round(greatest(0, v), 2);
END $$;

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
    CONTINUE WHEN m.tipo = 'C';
    EXECUTE format('CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.%I(p_titulo numeric, p_base timestamp) RETURNS numeric '
                   'LANGUAGE sql STABLE AS %L', m.nome, format('SELECT kolva_fin$pkg_titulo_receber.valor(%L, p_titulo, p_base)', m.tipo));
    CONTINUE WHEN NOT m.com_moeda;
    EXECUTE format('CREATE OR REPLACE FUNCTION kolva_fin$pkg_titulo_receber.%I(p_titulo numeric, p_base timestamp, p_moeda numeric) '
                   'RETURNS numeric LANGUAGE sql STABLE AS %L', m.nome,
                   format('SELECT kolva_fin$pkg_titulo_receber.valor(%L, p_titulo, p_base)', m.tipo));
  END LOOP;
END $$;
-- KOLVA_FIN.VALOR_RECEBIDO: the received value of a title, every receipt counted.
CREATE OR REPLACE FUNCTION kolva_fin.valor_recebido(p_titulo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT kolva_fin$pkg_titulo_receber.valor('R', p_titulo, NULL) $$;
