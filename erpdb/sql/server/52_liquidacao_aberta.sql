-- A receipt or a payment is written only for what is still open on its title (the same rules as
-- the embedded database's native scripts 41_recebimento_aberto.sql and 52_pagamento_aberto.sql).
-- On the server several desks write at once: the check first locks the title's row, so a second
-- desk settling the same title waits for the first one's transaction (up to the lock timeout,
-- then ORA-00054) and then sees its receipt or payment.

CREATE OR REPLACE FUNCTION kolva_fin.__recebimento_aberto() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  t record;
  recebido boolean;
  bruto numeric;
BEGIN
  SELECT coalesce(valor, 0) valor, coalesce(abatimento, 0) abatimento, data_baixa INTO t
    FROM kolva_fin.titulo_receber WHERE sequencial_titulo_receber = NEW.sequencial_titulo_receber FOR UPDATE;
  IF NOT FOUND THEN RETURN NEW; END IF;
  SELECT count(*) > 0, coalesce(sum(coalesce(x.valor_bruto, 0)), 0) INTO recebido, bruto
    FROM kolva_fin.__recebimentos x WHERE x.sequencial_titulo_receber = NEW.sequencial_titulo_receber;
  -- a title recorded as settled without receipt rows is checked by its amount only
  IF recebido AND (t.data_baixa IS NOT NULL OR round(coalesce(NEW.valor_bruto, 0), 2) > round(t.valor - t.abatimento - bruto, 2)) THEN
    RAISE EXCEPTION 'ORA-20090: Título a receber já liquidado ou sem saldo para este recebimento (outro usuário o liquidou). Pesquise os títulos novamente.';
  END IF;
  RETURN NEW;
END $$;

-- Open = amount - rebate - what was paid in the title's currency (the gross amounts of its direct
-- and invoice payments less those reversed). A payment in another currency is not checked here.
CREATE OR REPLACE FUNCTION kolva_fin.__pagamento_aberto() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  t record;
  moeda numeric;
  aberto numeric;
BEGIN
  SELECT x.valor, x.abatimento, coalesce(x.codigo_indice, (SELECT c.moeda_nacional FROM kolva.config_kolva c LIMIT 1)) moeda INTO t
    FROM kolva_fin.titulo_pagar x WHERE x.sequencial_titulo_pagar = NEW.sequencial_titulo_pagar FOR UPDATE;
  IF NOT FOUND THEN RETURN NEW; END IF;
  IF TG_TABLE_NAME = 'pagamento_titulo' THEN
    moeda := coalesce(NEW.moeda_pagamento, t.moeda);
    IF moeda IS DISTINCT FROM t.moeda THEN RETURN NEW; END IF;
  END IF;
  aberto := round(coalesce(t.valor, 0) - coalesce(t.abatimento, 0) - coalesce((
              SELECT sum(v) FROM (
                SELECT coalesce(p.valor_bruto, 0) v FROM kolva_fin.pagamento_titulo p
                 WHERE p.sequencial_titulo_pagar = NEW.sequencial_titulo_pagar AND coalesce(p.moeda_pagamento, t.moeda) IS NOT DISTINCT FROM t.moeda
                UNION ALL
                SELECT coalesce(f.valor_bruto, 0) FROM kolva_fin.pagamento_fatura f WHERE f.sequencial_titulo_pagar = NEW.sequencial_titulo_pagar
                UNION ALL
                SELECT -coalesce(e.valor_bruto, 0) FROM kolva_fin.estorno_pagamento_titulo e
                 WHERE e.sequencial_titulo_pagar = NEW.sequencial_titulo_pagar) s), 0), 2);
  IF round(coalesce(NEW.valor_bruto, 0), 2) > aberto THEN
    RAISE EXCEPTION 'ORA-20091: Título a pagar já liquidado ou sem saldo para este pagamento (outro usuário o pagou). Pesquise os títulos novamente.';
  END IF;
  RETURN NEW;
END $$;

-- The checks before each receipt and each payment is stored.
DO $$
DECLARE t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES ('recebimento_titulo', 'recebimento_titulo', 'recebimento'), ('recebimento_fatura', 'recebimento_fatura', 'recebimento'),
                                 ('recebimento_cheque', 'recebimento_titulo_cheque', 'recebimento'),
                                 ('pagamento_titulo', 'pagamento_titulo', 'pagamento'), ('pagamento_fatura', 'pagamento_fatura', 'pagamento'))
                        AS x(nome, tabela, lado)
  LOOP
    EXECUTE format('CREATE OR REPLACE TRIGGER %I BEFORE INSERT ON kolva_fin.%I FOR EACH ROW EXECUTE FUNCTION kolva_fin.%I()', t.nome || '_bi_aberto',
                   t.tabela, '__' || t.lado || '_aberto');
  END LOOP;
END $$;
